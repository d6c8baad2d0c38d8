// Numbers on their way between VARIANT kinds: an exact signed or unsigned integer or a real,
// with locale-free parsing and printing and the range checks of the integer kinds.
#pragma once

#include "platform/automation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zendrik::automation {

struct Number {
    enum class Kind { Signed, Unsigned, Real };
    Kind kind = Kind::Signed;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double r = 0;

    static Number ofSigned(std::int64_t value) { return {Kind::Signed, value, 0, 0}; }
    static Number ofUnsigned(std::uint64_t value) { return {Kind::Unsigned, 0, value, 0}; }
    static Number ofReal(double value) { return {Kind::Real, 0, 0, value}; }
};

// Half to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
double roundHalfToEven(double value);

// The value in a signed or unsigned integer of `bits` bits; reals are rounded half to even.
// DISP_E_OVERFLOW when it does not fit (NaN and infinities never fit).
HRESULT toSigned(const Number& number, int bits, std::int64_t& out);
HRESULT toUnsigned(const Number& number, int bits, std::uint64_t& out);
double toDouble(const Number& number);
bool isNonZero(const Number& number);

// Text to number, independent of the host's locale: blanks (tab, LF, VT, FF, CR, space)
// around the number are ignored; a leading sign, decimal digits with one optional '.', an
// optional exponent; or "&H" hex / "&O" octal digits, read as the bit pattern of the
// smallest of 16, 32 or 64 bits that holds them ("&HFFFF" is -1). DISP_E_TYPEMISMATCH for
// anything else, DISP_E_OVERFLOW for a value beyond every kind.
HRESULT parseNumber(std::u16string_view text, Number& out);

// "True" / "False" in any case, blanks around allowed.
bool parseBooleanWord(std::u16string_view text, bool& value);

// Decimal text; reals with at most `significantDigits` digits (15 for R8, 7 for R4) in the
// shortest form, exponent written "E+20".
std::string formatNumber(const Number& number, int significantDigits);

}  // namespace zendrik::automation
