// The printf-style formatter of CString::Format. Numbers go through std::to_chars, so a host
// that called setlocale never gets a comma as the decimal point.
#include "classlib/cstring.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zendrik::classlib {
namespace {

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    enum class Length { None, Char, Short, Long, LongLong, Max, Size, PtrDiff, LongDouble } length = Length::None;
    char conversion = '\0';
};

// Sign or prefix, then zero padding, then digits, then blank padding on the open side.
void emit(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body, bool zeroPad)
{
    const int used = static_cast<int>(prefix.size() + body.size());
    const int pad = spec.width > used ? spec.width - used : 0;
    if (!spec.left && !zeroPad)
        out.append(static_cast<std::size_t>(pad), ' ');
    out += prefix;
    if (!spec.left && zeroPad)
        out.append(static_cast<std::size_t>(pad), '0');
    out += body;
    if (spec.left)
        out.append(static_cast<std::size_t>(pad), ' ');
}

std::string_view signPrefix(bool negative, const Spec& spec)
{
    if (negative)
        return "-";
    if (spec.plus)
        return "+";
    if (spec.space)
        return " ";
    return "";
}

void formatInteger(std::string& out, const Spec& spec, va_list& args)
{
    const char c = spec.conversion;
    const bool isSigned = c == 'd' || c == 'i';
    std::uintmax_t magnitude = 0;
    bool negative = false;
    if (isSigned) {
        std::intmax_t value = 0;
        switch (spec.length) {
        case Spec::Length::Char: value = static_cast<signed char>(va_arg(args, int)); break;
        case Spec::Length::Short: value = static_cast<short>(va_arg(args, int)); break;
        case Spec::Length::Long: value = va_arg(args, long); break;
        case Spec::Length::LongLong: value = va_arg(args, long long); break;
        case Spec::Length::Max: value = va_arg(args, std::intmax_t); break;
        case Spec::Length::Size:
        case Spec::Length::PtrDiff: value = va_arg(args, std::ptrdiff_t); break;
        default: value = va_arg(args, int); break;
        }
        negative = value < 0;
        magnitude = negative ? std::uintmax_t(0) - static_cast<std::uintmax_t>(value) : static_cast<std::uintmax_t>(value);
    } else {
        switch (spec.length) {
        case Spec::Length::Char: magnitude = static_cast<unsigned char>(va_arg(args, unsigned)); break;
        case Spec::Length::Short: magnitude = static_cast<unsigned short>(va_arg(args, unsigned)); break;
        case Spec::Length::Long: magnitude = va_arg(args, unsigned long); break;
        case Spec::Length::LongLong: magnitude = va_arg(args, unsigned long long); break;
        case Spec::Length::Max: magnitude = va_arg(args, std::uintmax_t); break;
        case Spec::Length::Size:
        case Spec::Length::PtrDiff: magnitude = va_arg(args, std::size_t); break;
        default: magnitude = va_arg(args, unsigned); break;
        }
    }
    const int base = (c == 'o') ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    char digits[72];
    std::size_t count = 0;
    if (!(spec.precision == 0 && magnitude == 0)) {
        count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr - digits);
        if (c == 'X')
            for (std::size_t i = 0; i < count; ++i)
                digits[i] = asciiUpper(digits[i]);
    }
    std::string body;
    if (spec.precision > static_cast<int>(count))
        body.assign(static_cast<std::size_t>(spec.precision) - count, '0');
    if (spec.alternate && c == 'o' && (body.empty() && (count == 0 || digits[0] != '0')))
        body += '0';
    body.append(digits, count);
    std::string_view prefix = isSigned ? signPrefix(negative, spec) : "";
    if (spec.alternate && magnitude != 0 && base == 16)
        prefix = c == 'X' ? "0X" : "0x";
    emit(out, spec, prefix, body, spec.zero && spec.precision < 0);
}

template <typename Float>
std::string floatBody(Float magnitude, const Spec& spec)
{
    std::chars_format format = std::chars_format::fixed;
    switch (asciiLower(spec.conversion)) {
    case 'e': format = std::chars_format::scientific; break;
    case 'g': format = std::chars_format::general; break;
    case 'a': format = std::chars_format::hex; break;
    default: break;
    }
    char buffer[5000];  // a fixed long double near its maximum needs about 4940 digits
    const int precision = spec.precision >= 0 ? spec.precision : (format == std::chars_format::hex ? -1 : 6);
    const auto result = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, format)
                                      : std::to_chars(buffer, buffer + sizeof buffer, magnitude, format, precision);
    std::string body(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (spec.alternate && body.find('.') == std::string::npos && format != std::chars_format::general) {
        const auto exponent = body.find_first_of(format == std::chars_format::hex ? "p" : "e");
        body.insert(exponent == std::string::npos ? body.size() : exponent, 1, '.');
    }
    if (format == std::chars_format::hex)
        body.insert(0, "0x");
    return body;
}

void formatFloat(std::string& out, const Spec& spec, va_list& args)
{
    const bool isLong = spec.length == Spec::Length::LongDouble;
    const long double value = isLong ? va_arg(args, long double) : va_arg(args, double);
    const bool negative = std::signbit(value);
    const bool finite = std::isfinite(value);
    std::string body;
    if (!finite)
        body = std::isnan(value) ? "nan" : "inf";
    else if (isLong)
        body = floatBody(std::fabs(value), spec);
    else
        body = floatBody(std::fabs(static_cast<double>(value)), spec);
    const char c = spec.conversion;
    if (c == 'F' || c == 'E' || c == 'G' || c == 'A')
        for (char& ch : body)
            ch = asciiUpper(ch);
    const std::string_view sign = signPrefix(negative, spec);
    if (finite && asciiLower(c) == 'a') {
        // "0x" stays ahead of the zero padding, as printf keeps it
        const std::string prefix = std::string(sign) + body.substr(0, 2);
        emit(out, spec, prefix, std::string_view(body).substr(2), spec.zero);
        return;
    }
    emit(out, spec, sign, body, spec.zero && finite);
}

void formatText(std::string& out, const Spec& spec, va_list& args)
{
    if (spec.conversion == 'c') {
        const char ch = static_cast<char>(va_arg(args, int));
        emit(out, spec, "", std::string_view(&ch, 1), false);
        return;
    }
    const char* text = va_arg(args, const char*);
    if (!text)
        text = "(null)";
    // With a precision the text need not be terminated within it: read no further.
    const std::size_t length = spec.precision < 0 ? std::strlen(text)
                                                  : strnlen(text, static_cast<std::size_t>(spec.precision));
    emit(out, spec, "", std::string_view(text, length), false);
}

void formatPointer(std::string& out, const Spec& spec, va_list& args)
{
    const void* pointer = va_arg(args, const void*);
    if (!pointer) {
        emit(out, spec, "", "(nil)", false);
        return;
    }
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(pointer), 16).ptr;
    emit(out, spec, "0x", std::string_view(digits, static_cast<std::size_t>(end - digits)), false);
}

int readNumber(const char*& p)
{
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 100000)  // widths beyond this are nonsense; keep the arithmetic bounded
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

}  // namespace

std::string formatPrintf(const char* format, va_list args)
{
    std::string out;
    if (!format)
        return out;
    va_list local;
    va_copy(local, args);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            const std::size_t n = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char* start = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else if (*p == '#') spec.alternate = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        if (*p == '*') {
            spec.width = va_arg(local, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
            }
            ++p;
        } else {
            spec.width = readNumber(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                spec.precision = va_arg(local, int);
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                spec.precision = readNumber(p);
            }
        }
        switch (*p) {
        case 'h': spec.length = p[1] == 'h' ? Spec::Length::Char : Spec::Length::Short; p += p[1] == 'h' ? 2 : 1; break;
        case 'l': spec.length = p[1] == 'l' ? Spec::Length::LongLong : Spec::Length::Long; p += p[1] == 'l' ? 2 : 1; break;
        case 'j': spec.length = Spec::Length::Max; ++p; break;
        case 'z': spec.length = Spec::Length::Size; ++p; break;
        case 't': spec.length = Spec::Length::PtrDiff; ++p; break;
        case 'L': spec.length = Spec::Length::LongDouble; ++p; break;
        default: break;
        }
        spec.conversion = *p;
        switch (*p) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            formatInteger(out, spec, local);
            break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            formatFloat(out, spec, local);
            break;
        case 'c': case 's':
            formatText(out, spec, local);
            break;
        case 'p':
            formatPointer(out, spec, local);
            break;
        case '%':
            out += '%';
            break;
        default:
            // Unknown or unsupported (%n): copied as written, nothing consumed.
            out.append(start, static_cast<std::size_t>(p - start) + (*p ? 1 : 0));
            break;
        }
        if (*p)
            ++p;
    }
    va_end(local);
    return out;
}

}  // namespace zendrik::classlib
