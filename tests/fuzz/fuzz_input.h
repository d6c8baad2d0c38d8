// Takes typed pieces off the front of a fuzzer's input: every harness reads its choices and
// its data the same way, and an input that runs out simply yields zeros and empty strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzing {

// A file of the run's own under /tmp, for harnesses that write what they then read back.
inline std::string scratchFile(const std::string& stem)
{
    std::string name = "/tmp/" + stem + "-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        std::abort();
    close(fd);
    return name;
}

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <typename T> T take()
    {
        T value {};
        const std::size_t n = m_size < sizeof(T) ? m_size : sizeof(T);
        std::memcpy(&value, m_data, n);
        advance(n);
        return value;
    }
    bool takeBool() { return take<std::uint8_t>() & 1; }
    // A string of at most `limit` bytes, its length taken first.
    std::string takeString(std::size_t limit = 64)
    {
        std::size_t n = take<std::uint8_t>() % (limit + 1);
        if (n > m_size)
            n = m_size;
        std::string text(reinterpret_cast<const char*>(m_data), n);
        advance(n);
        return text;
    }
    std::string_view rest()
    {
        std::string_view text(reinterpret_cast<const char*>(m_data), m_size);
        advance(m_size);
        return text;
    }
    bool empty() const { return m_size == 0; }

private:
    void advance(std::size_t n)
    {
        m_data += n;
        m_size -= n;
    }
    const std::uint8_t* m_data;
    std::size_t m_size;
};

}  // namespace fuzzing
