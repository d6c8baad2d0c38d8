// Locale-free number parsing and printing for the coercions (std::from_chars / to_chars),
// since a host process may have called setlocale.
#include "number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace zendrik::automation {

namespace {

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view trimBlanks(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::string> toAscii(std::u16string_view text)
{
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t c : text) {
        if (c == 0 || c >= 0x80)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    return ascii;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "&H..." or "&O..." (the '&' already seen): the digits as the bit pattern of a 16, 32 or
// 64-bit signed integer, whichever is the smallest that holds them.
HRESULT parseRadix(std::string_view text, Number& out)
{
    if (text.size() < 2)
        return DISP_E_TYPEMISMATCH;
    const char marker = lower(text[0]);
    const int base = marker == 'h' ? 16 : marker == 'o' ? 8 : 0;
    if (base == 0)
        return DISP_E_TYPEMISMATCH;
    const std::string_view digits = text.substr(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (end != digits.data() + digits.size() || digits.front() == '+' || digits.front() == '-')
        return error == std::errc::result_out_of_range ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    if (error == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    if (value <= 0xFFFF)
        out = Number::ofSigned(static_cast<std::int16_t>(value));
    else if (value <= 0xFFFFFFFF)
        out = Number::ofSigned(static_cast<std::int32_t>(value));
    else
        out = Number::ofSigned(static_cast<std::int64_t>(value));
    return S_OK;
}

struct DecimalShape {
    bool valid = false;
    bool integral = true;      // no '.' and no exponent
    int leadingDigits = 0;     // significant digits before the point
    long exponent = 0;
};

// Checks digits [. digits] [e [+|-] digits] with at least one mantissa digit.
DecimalShape scanDecimal(std::string_view text)
{
    DecimalShape shape;
    std::size_t i = 0;
    int mantissaDigits = 0;
    bool significant = false;
    for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits) {
        significant = significant || text[i] != '0';
        if (significant)
            ++shape.leadingDigits;
    }
    if (i < text.size() && text[i] == '.') {
        shape.integral = false;
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return shape;
    if (i < text.size() && lower(text[i]) == 'e') {
        shape.integral = false;
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        const std::size_t start = i;
        for (; i < text.size() && isDigit(text[i]); ++i)
            shape.exponent = std::min(shape.exponent * 10 + (text[i] - '0'), 100000L);
        if (i == start)
            return shape;
        if (negative)
            shape.exponent = -shape.exponent;
    }
    shape.valid = i == text.size();
    return shape;
}

HRESULT parseDecimal(std::string_view text, bool negative, Number& out)
{
    const DecimalShape shape = scanDecimal(text);
    if (!shape.valid)
        return DISP_E_TYPEMISMATCH;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (shape.integral) {
        std::uint64_t magnitude = 0;
        const auto [end, error] = std::from_chars(first, last, magnitude);
        if (error == std::errc() && end == last) {
            constexpr std::uint64_t signedLimit = std::uint64_t{1} << 63;
            if (!negative && magnitude < signedLimit)
                out = Number::ofSigned(static_cast<std::int64_t>(magnitude));
            else if (!negative)
                out = Number::ofUnsigned(magnitude);
            else if (magnitude <= signedLimit)
                out = Number::ofSigned(static_cast<std::int64_t>(0 - magnitude));
            else
                out = Number::ofReal(-static_cast<double>(magnitude));
            return S_OK;
        }
        // Too long for 64 bits: carry on as a real, which the target's range check refuses.
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last)
        return DISP_E_TYPEMISMATCH;
    if (error == std::errc::result_out_of_range) {
        if (shape.leadingDigits + shape.exponent > 0)
            return DISP_E_OVERFLOW;
        value = 0;  // too small to tell from zero
    } else if (error != std::errc()) {
        return DISP_E_TYPEMISMATCH;
    }
    out = Number::ofReal(negative ? -value : value);
    return S_OK;
}

}  // namespace

double roundHalfToEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1;
    if (fraction < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

HRESULT toSigned(const Number& number, int bits, std::int64_t& out)
{
    const std::int64_t max = bits == 64 ? std::numeric_limits<std::int64_t>::max()
                                        : (std::int64_t{1} << (bits - 1)) - 1;
    const std::int64_t min = -max - 1;
    switch (number.kind) {
    case Number::Kind::Signed:
        if (number.s < min || number.s > max)
            return DISP_E_OVERFLOW;
        out = number.s;
        return S_OK;
    case Number::Kind::Unsigned:
        if (number.u > static_cast<std::uint64_t>(max))
            return DISP_E_OVERFLOW;
        out = static_cast<std::int64_t>(number.u);
        return S_OK;
    case Number::Kind::Real: {
        const double rounded = roundHalfToEven(number.r);
        const double limit = std::ldexp(1.0, bits - 1);
        if (!(rounded >= -limit && rounded < limit))
            return DISP_E_OVERFLOW;
        out = static_cast<std::int64_t>(rounded);
        return S_OK;
    }
    }
    return DISP_E_OVERFLOW;
}

HRESULT toUnsigned(const Number& number, int bits, std::uint64_t& out)
{
    const std::uint64_t max = bits == 64 ? std::numeric_limits<std::uint64_t>::max()
                                         : (std::uint64_t{1} << bits) - 1;
    switch (number.kind) {
    case Number::Kind::Signed:
        if (number.s < 0 || static_cast<std::uint64_t>(number.s) > max)
            return DISP_E_OVERFLOW;
        out = static_cast<std::uint64_t>(number.s);
        return S_OK;
    case Number::Kind::Unsigned:
        if (number.u > max)
            return DISP_E_OVERFLOW;
        out = number.u;
        return S_OK;
    case Number::Kind::Real: {
        const double rounded = roundHalfToEven(number.r);
        if (!(rounded >= 0 && rounded < std::ldexp(1.0, bits)))
            return DISP_E_OVERFLOW;
        out = static_cast<std::uint64_t>(rounded);
        return S_OK;
    }
    }
    return DISP_E_OVERFLOW;
}

double toDouble(const Number& number)
{
    switch (number.kind) {
    case Number::Kind::Signed: return static_cast<double>(number.s);
    case Number::Kind::Unsigned: return static_cast<double>(number.u);
    case Number::Kind::Real: return number.r;
    }
    return 0;
}

bool isNonZero(const Number& number)
{
    switch (number.kind) {
    case Number::Kind::Signed: return number.s != 0;
    case Number::Kind::Unsigned: return number.u != 0;
    case Number::Kind::Real: return number.r != 0;
    }
    return false;
}

HRESULT parseNumber(std::u16string_view text, Number& out)
{
    const std::optional<std::string> ascii = toAscii(trimBlanks(text));
    if (!ascii || ascii->empty())
        return DISP_E_TYPEMISMATCH;
    std::string_view body = *ascii;
    if (body.front() == '&')
        return parseRadix(body.substr(1), out);
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    return parseDecimal(body, negative, out);
}

bool parseBooleanWord(std::u16string_view text, bool& value)
{
    const std::optional<std::string> ascii = toAscii(trimBlanks(text));
    if (!ascii)
        return false;
    std::string folded;
    for (char c : *ascii)
        folded.push_back(lower(c));
    if (folded == "true" || folded == "false") {
        value = folded == "true";
        return true;
    }
    return false;
}

std::string formatNumber(const Number& number, int significantDigits)
{
    char buffer[64];
    std::to_chars_result result{};
    switch (number.kind) {
    case Number::Kind::Signed:
        result = std::to_chars(buffer, buffer + sizeof buffer, number.s);
        break;
    case Number::Kind::Unsigned:
        result = std::to_chars(buffer, buffer + sizeof buffer, number.u);
        break;
    case Number::Kind::Real:
        if (number.r == 0)
            return "0";  // also for -0.0
        result = std::to_chars(buffer, buffer + sizeof buffer, number.r,
                               std::chars_format::general, significantDigits);
        break;
    }
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e')
            c = 'E';
    }
    return text;
}

}  // namespace zendrik::automation
