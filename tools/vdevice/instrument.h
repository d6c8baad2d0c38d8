// The pure part of the virtual device: cutting received bytes into lines and answering them as
// a small instrument. No descriptors, no clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zendrik::vdevice {

// CR, LF, CR LF and LF CR each end one line, also when the pair is split over two feeds.
class LineSplitter {
public:
    static constexpr std::size_t kMaxLine = 256;
    enum class Length { Whole, Overlong };
    // Called per finished line; an overlong line arrives cut to kMaxLine bytes.
    using Handler = std::function<void(std::string_view line, Length length)>;

    void feed(std::string_view bytes, const Handler& handler);

private:
    std::string m_line;
    char m_pendingPartner = 0;  // the other half of a two-byte line end, if it may still come
    bool m_overlong = false;
};

// Answers "*IDN?" and "MEAS?" (names without regard to case, blanks around them ignored).
// Replies carry no line end; the caller adds it.
class Instrument {
public:
    static constexpr std::string_view kIdentity = "Orvella Instruments,VD-1,0001,1.0";
    static constexpr std::string_view kUnknownCommand = "ERROR: unknown command";
    static constexpr std::string_view kLineTooLong = "ERROR: line too long";

    // nullopt for a blank line, which gets no reply.
    std::optional<std::string> answer(std::string_view line, LineSplitter::Length length);

    // The next reading, "+D.DDDD" in volts: a triangle between 4.9000 and 5.0400 V that moves
    // one step per reading, so consecutive readings always differ.
    std::string nextReading();

private:
    std::uint32_t m_readings = 0;
};

}  // namespace zendrik::vdevice
