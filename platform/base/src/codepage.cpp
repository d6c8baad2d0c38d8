// ANSI (1252), OEM (850) and UTF-8 conversions.
#include "platform/base.h"

#include "codepage_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

namespace zendrik::base {
namespace {

struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 256> entries;
    explicit Reverse(const char16_t* forward)
    {
        for (int b = 0; b < 256; ++b)
            entries[static_cast<std::size_t>(b)] = { forward[b], static_cast<unsigned char>(b) };
        std::sort(entries.begin(), entries.end());
    }
    std::optional<unsigned char> find(char16_t c) const
    {
        auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<char16_t, unsigned char>(c, 0));
        if (it != entries.end() && it->first == c)
            return it->second;
        return std::nullopt;
    }
};

const Reverse& ansiReverse()
{
    static const Reverse table(kAnsiToUnicode);
    return table;
}

const Reverse& oemReverse()
{
    static const Reverse table(kOemToUnicode);
    return table;
}

std::optional<unsigned char> encode(const Reverse& reverse, char16_t c, BestFitMode mode)
{
    if (auto exact = reverse.find(c))
        return exact;
    if (mode == BestFitMode::Forbidden)
        return std::nullopt;
    const BestFit* end = kBestFit + kBestFitCount;
    const BestFit* it = std::lower_bound(kBestFit, end, c, [](const BestFit& f, char16_t v) { return f.code < v; });
    if (it != end && it->code == c)
        return static_cast<unsigned char>(it->ascii);
    return std::nullopt;
}

}  // namespace

char16_t ansiToUnicode(unsigned char c)
{
    return kAnsiToUnicode[c];
}

char16_t oemToUnicode(unsigned char c)
{
    return kOemToUnicode[c];
}

std::optional<unsigned char> unicodeToAnsi(char16_t c, BestFitMode mode)
{
    return encode(ansiReverse(), c, mode);
}

std::optional<unsigned char> unicodeToOem(char16_t c, BestFitMode mode)
{
    return encode(oemReverse(), c, mode);
}

}  // namespace zendrik::base

namespace {

using namespace zendrik::base;

constexpr char16_t kReplacement = 0xFFFD;

// The allowed range of the byte after a lead byte; it excludes overlong forms, surrogates
// and code points above U+10FFFF, so a broken sequence is replaced by its maximal valid
// prefix as Unicode recommends.
std::pair<unsigned char, unsigned char> secondByteRange(unsigned char lead)
{
    switch (lead) {
    case 0xE0: return { 0xA0, 0xBF };
    case 0xED: return { 0x80, 0x9F };
    case 0xF0: return { 0x90, 0xBF };
    case 0xF4: return { 0x80, 0x8F };
    default: return { 0x80, 0xBF };
    }
}

int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Decodes UTF-8 into UTF-16; false at the first broken sequence when `strict`.
bool decodeUtf8(std::string_view in, std::u16string& out, bool strict)
{
    std::size_t i = 0;
    while (i < in.size()) {
        unsigned char lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = sequenceLength(lead);
        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        int taken = 1;
        while (length && taken < length && i + static_cast<std::size_t>(taken) < in.size()) {
            unsigned char next = static_cast<unsigned char>(in[i + static_cast<std::size_t>(taken)]);
            auto [low, high] = taken == 1 ? secondByteRange(lead) : std::pair<unsigned char, unsigned char>(0x80, 0xBF);
            if (next < low || next > high)
                break;
            code = (code << 6) | (next & 0x3F);
            ++taken;
        }
        i += static_cast<std::size_t>(taken);
        if (!length || taken < length) {
            if (strict)
                return false;
            out.push_back(kReplacement);
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return true;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool encodeUtf8(std::u16string_view in, std::string& out, bool strict)
{
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict)
                return false;
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return true;
}

bool isSupported(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_UTF8;
}

// Copies a converted result by the size-query rules shared by both directions.
template <typename Char>
int deliver(const std::basic_string<Char>& converted, Char* destination, int destinationLength)
{
    if (converted.size() > static_cast<std::size_t>(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int needed = static_cast<int>(converted.size());
    if (destinationLength == 0)
        return needed;
    if (destinationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), destination);
    return needed;
}

// ASCII reads the same in 1252, 850 and UTF-16, and most text is nothing else: a run of it
// is copied without a table. Returns how many leading units were ASCII (and copied).
template <typename In, typename Out>
std::size_t copyAsciiPrefix(const In* in, std::size_t length, Out* out)
{
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    for (; i + kBlock <= length; i += kBlock) {
        unsigned any = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            any |= static_cast<std::make_unsigned_t<In>>(in[i + k]);
        if (any >= 0x80)
            break;
        for (std::size_t k = 0; k < kBlock; ++k)
            out[i + k] = static_cast<Out>(in[i + k]);
    }
    for (; i < length && static_cast<std::make_unsigned_t<In>>(in[i]) < 0x80; ++i)
        out[i] = static_cast<Out>(in[i]);
    return i;
}

// The size-query rules for a single-byte code page, where every byte is one UTF-16 unit:
// 0 with the error set, or the length with `ready` true when the destination takes it.
int singleByteLength(std::size_t length, int destinationLength, bool& ready)
{
    ready = false;
    if (length > static_cast<std::size_t>(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(length);
    if (destinationLength == 0)
        return needed;
    if (destinationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    ready = true;
    return needed;
}

void convertBuffer(LPCSTR source, LPSTR destination, std::size_t length, char16_t (*decode)(unsigned char),
                   std::optional<unsigned char> (*encode)(char16_t, BestFitMode))
{
    for (std::size_t i = 0; i < length; ++i) {
        char16_t wide = decode(static_cast<unsigned char>(source[i]));
        destination[i] = static_cast<char>(encode(wide, BestFitMode::Allowed).value_or('?'));
    }
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, WCHAR* destination,
                        int destinationLength)
{
    if (!isSupported(codePage) || !source || sourceLength == 0 || sourceLength < -1 || destinationLength < 0
        || (destinationLength > 0 && !destination)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view in(source, sourceLength == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceLength));
    std::u16string out;
    if (codePage == CP_UTF8) {
        if (!decodeUtf8(in, out, (flags & MB_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return deliver(out, destination, destinationLength);
    }
    bool ready = false;
    const int needed = singleByteLength(in.size(), destinationLength, ready);
    if (!ready)
        return needed;
    auto decode = codePage == CP_ACP ? ansiToUnicode : oemToUnicode;
    for (std::size_t i = copyAsciiPrefix(in.data(), in.size(), destination); i < in.size(); ++i)
        destination[i] = decode(static_cast<unsigned char>(in[i]));
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength, LPSTR destination,
                        int destinationLength, LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    if (!isSupported(codePage) || !source || sourceLength == 0 || sourceLength < -1 || destinationLength < 0
        || (destinationLength > 0 && !destination)
        || (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t length = 0;
    if (sourceLength == -1) {
        while (source[length])
            ++length;
        ++length;
    } else {
        length = static_cast<std::size_t>(sourceLength);
    }
    std::u16string_view in(source, length);
    if (codePage == CP_UTF8) {
        std::string out;
        encodeUtf8(in, out, false);
        return deliver(out, destination, destinationLength);
    }
    auto encode = codePage == CP_ACP ? unicodeToAnsi : unicodeToOem;
    BestFitMode mode = (flags & WC_NO_BEST_FIT_CHARS) ? BestFitMode::Forbidden : BestFitMode::Allowed;
    char fallback = defaultChar ? *defaultChar : '?';
    bool usedDefault = false;
    bool ready = false;
    const int needed = singleByteLength(in.size(), destinationLength, ready);
    std::size_t i = ready ? copyAsciiPrefix(in.data(), in.size(), destination) : 0;
    for (; i < in.size(); ++i) {
        auto byte = encode(in[i], mode);
        if (!byte)
            usedDefault = true;
        if (ready)
            destination[i] = byte ? static_cast<char>(*byte) : fallback;
    }
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    return needed;
}

BOOL OemToCharBuffA(LPCSTR source, LPSTR destination, DWORD length)
{
    if (!source || !destination) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    convertBuffer(source, destination, length, oemToUnicode, unicodeToAnsi);
    return TRUE;
}

BOOL CharToOemBuffA(LPCSTR source, LPSTR destination, DWORD length)
{
    if (!source || !destination) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    convertBuffer(source, destination, length, ansiToUnicode, unicodeToOem);
    return TRUE;
}

BOOL OemToCharA(LPCSTR source, LPSTR destination)
{
    return source ? OemToCharBuffA(source, destination, static_cast<DWORD>(std::strlen(source) + 1)) : OemToCharBuffA(source, destination, 0);
}

BOOL CharToOemA(LPCSTR source, LPSTR destination)
{
    return source ? CharToOemBuffA(source, destination, static_cast<DWORD>(std::strlen(source) + 1)) : CharToOemBuffA(source, destination, 0);
}
