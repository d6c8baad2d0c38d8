#include "classlib/carray.h"
#include "classlib/cstring.h"
#include "classlib/resources.h"

#include <gtest/gtest.h>

#include "test_support.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(CString, ValueSemanticsAndConcatenation)
{
    CString a("abc");
    CString b = a;
    b += 'd';
    b += "ef";
    b += CString("g");
    EXPECT_STREQ(a, "abc");  // the copy changed, not the original
    EXPECT_STREQ(b, "abcdefg");
    EXPECT_EQ(b.GetLength(), 7);
    EXPECT_STREQ('x' + a + 'y', "xabcy");
    EXPECT_STREQ("<" + a + ">", "<abc>");
    CString self("ab");
    self += self;
    self += static_cast<LPCTSTR>(self);  // a text inside the string's own buffer
    EXPECT_STREQ(self, "abababab");

    CString empty(static_cast<LPCTSTR>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty, "");
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ(CString('z', 3), "zzz");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
}

TEST(CString, Comparisons)
{
    struct Row {
        const char* a;
        const char* b;
        int compare;
        int noCase;
    };
    const Row rows[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"ab", "abc", -1, -1},
        {"Zeta", "alpha", -1, 1},
        {"\xE4", "\xC4", 1, 1},  // no folding outside ASCII: a host's locale must not matter
        {"", "", 0, 0},
        {"a\x80", "a\x7F", 1, 1},  // bytes compare unsigned
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        EXPECT_EQ(CString(row.a).Compare(row.b), row.compare);
        EXPECT_EQ(CString(row.a).CompareNoCase(row.b), row.noCase);
        EXPECT_EQ(CString(row.a) == row.b, row.compare == 0);
        EXPECT_EQ(CString(row.a) < CString(row.b), row.compare < 0);
    }
    EXPECT_TRUE("abc" == CString("abc"));
    EXPECT_TRUE(CString("abc") != "abd");
}

TEST(CString, Extraction)
{
    const CString s("Hello");
    struct Row {
        const char* what;
        CString got;
        const char* want;
    };
    const Row rows[] = {
        {"Left(2)", s.Left(2), "He"},   {"Left(-1)", s.Left(-1), ""},       {"Left(9)", s.Left(9), "Hello"},
        {"Mid(1)", s.Mid(1), "ello"},   {"Mid(1,3)", s.Mid(1, 3), "ell"},   {"Mid(4,9)", s.Mid(4, 9), "o"},
        {"Mid(9)", s.Mid(9), ""},       {"Mid(-2,3)", s.Mid(-2, 3), "Hel"}, {"Mid(2,-1)", s.Mid(2, -1), ""},
        {"Right(3)", s.Right(3), "llo"}, {"Right(9)", s.Right(9), "Hello"}, {"Right(-1)", s.Right(-1), ""},
        {"SpanIncluding", s.SpanIncluding("eHl"), "Hell"}, {"SpanExcluding", s.SpanExcluding("lo"), "He"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_STREQ(row.got, row.want);
    }
}

TEST(CString, Search)
{
    const CString s("a.b.c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 4), -1);
    EXPECT_EQ(s.Find('.', 99), -1);
    EXPECT_EQ(s.Find('.', -1), -1);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(CString().Find('a'), -1);
}

TEST(CString, Editing)
{
    CString s("  \tSome Text\r\n");
    s.Trim();
    EXPECT_STREQ(s, "Some Text");
    s.MakeUpper();
    EXPECT_STREQ(s, "SOME TEXT");
    s.MakeLower();
    EXPECT_STREQ(s, "some text");
    EXPECT_EQ(s.Replace("me", "ME!"), 1);
    EXPECT_STREQ(s, "soME! text");
    EXPECT_EQ(s.Replace('t', 'T'), 2);
    EXPECT_EQ(s.Remove(' '), 1);
    EXPECT_STREQ(s, "soME!TexT");
    s.Insert(0, "<");
    s.Insert(99, '>');
    EXPECT_STREQ(s, "<soME!TexT>");
    s.Delete(1, 5);
    EXPECT_STREQ(s, "<TexT>");
    s.SetAt(0, '[');
    EXPECT_EQ(s[0], '[');
    CString dots("..x..");
    dots.TrimLeft('.');
    EXPECT_STREQ(dots, "x..");
    dots.TrimRight(".");
    EXPECT_STREQ(dots, "x");
}

TEST(CString, Buffer)
{
    CString s("abc");
    char* buffer = s.GetBuffer(10);
    std::strcpy(buffer, "0123456789");
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "0123456789");
    buffer = s.GetBuffer(0);  // smaller than the text: the text stays
    EXPECT_STREQ(buffer, "0123456789");
    s.ReleaseBuffer(4);
    EXPECT_STREQ(s, "0123");
    std::memcpy(s.GetBufferSetLength(2), "xy", 2);
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "xy");
}

struct FormatCase {
    const char* want;
    CString got;
};

CString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
CString format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString s;
    s.FormatV(fmt, args);
    va_end(args);
    return s;
}

// Without the format check: the cases that the compiler would (rightly) refuse to build.
CString unchecked(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString s(zendrik::classlib::formatPrintf(fmt, args));
    va_end(args);
    return s;
}

TEST(CString, FormatMatchesPrintf)
{
    // Integer, text and pointer conversions follow printf exactly; compare with snprintf.
    // The length modifiers narrow an int on purpose, which clang's format check flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    const FormatCase cases[] = {
        {"[42] [-7] [   5] [5   ] [00005] [+3] [ 3]", format("[%d] [%i] [%4d] [%-4u] [%05d] [%+d] [% d]", 42, -7, 5, 5u, 5, 3, 3)},
        {"ff FF 0xff 17 017 4294967295", format("%x %X %#x %o %#o %u", 255, 255, 255, 15, 15, 4294967295u)},
        {"-9223372036854775808 18446744073709551615", format("%lld %llu", -9223372036854775807LL - 1, 18446744073709551615ULL)},
        {"-1 255 65535", format("%hd %hhu %hu", 65535, 511, 65535)},
        {"[abc] [  abc] [abc  ] [ab] [x] [(null)]", format("[%s] [%5s] [%-5s] [%.2s] [%c] [%s]", "abc", "abc", "abc", "abcdef", 'x', "(null)")},
        {"100% [007] [  7]", format("100%% [%.3d] [%*d]", 7, 3, 7)},
        {"[] [0]", format("[%.0d] [%d]", 0, 0)},
    };
#pragma GCC diagnostic pop
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_STREQ(c.got, c.want);
    }
    EXPECT_STREQ(format("%p", static_cast<void*>(nullptr)), "(nil)");
    char expected[64];
    int local = 0;
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&local));
    EXPECT_STREQ(format("%p", static_cast<void*>(&local)), expected);
}

// A locale with a decimal comma, compiled into a temporary folder (the machine need not have
// one installed); empty when localedef is not available.
std::string commaLocale(const testsupport::TempDir& dir)
{
    const std::string command = "localedef -i de_DE -f UTF-8 " + dir.file("de_DE.UTF-8") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? "de_DE.UTF-8" : "";
}

TEST(CString, FormatsFloatsWithAPointWhateverTheLocale)
{
    // A host may have switched to a locale with a decimal comma; the library must not follow.
    testsupport::TempDir dir;
    const std::string name = commaLocale(dir);
    if (name.empty())
        GTEST_SKIP() << "localedef cannot build a locale with a decimal comma";
    testsupport::ScopedEnv path("LOCPATH", dir.path());
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, name.c_str()), nullptr);
    char native[32];
    std::snprintf(native, sizeof native, "%.1f", 1.5);
    const FormatCase cases[] = {
        {"1.500000", format("%f", 1.5)},
        {"1.5", format("%g", 1.5)},
        {"[  -2.25]", format("[%7.2f]", -2.25)},
        {"[-0002.25]", format("[%08.2f]", -2.25)},
        {"1.000000e+06 1E+06", format("%e %G", 1e6, 1e6)},
        {"+0.1 3.", format("%+.1f %#.0f", 0.125, 3.0)},
        {"inf -INF nan", format("%f %F %f", HUGE_VAL, -HUGE_VAL, std::nan(""))},
        {"0.333333", format("%Lf", 1.0L / 3.0L)},
        {"0x1p+0 0X0001.8P+1", format("%a %#011A", 1.0, 3.0)},
    };
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(native, "1,5");  // the locale is really in force for the C library
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_STREQ(c.got, c.want);
    }
}

TEST(CString, AppendFormatAndUnknownConversions)
{
    CString s("n=");
    s.AppendFormat("%d", 5);
    EXPECT_STREQ(s, "n=5");
    EXPECT_STREQ(unchecked("%s|%", static_cast<const char*>(nullptr)), "(null)|%");
}

TEST(CString, LoadStringReadsTheModuleTable)
{
    static const zendrik::classlib::StringResource strings[] = {{7001, "first"}, {7002, "second"}};
    zendrik::classlib::moduleResources().addStrings(strings);
    CString s("unchanged");
    EXPECT_FALSE(s.LoadString(7999));
    EXPECT_STREQ(s, "unchanged");
    EXPECT_TRUE(s.LoadString(7002));
    EXPECT_STREQ(s, "second");
}

TEST(CStringArray, AddGetSetAndResize)
{
    CStringArray names;
    EXPECT_EQ(names.Add("alpha"), 0);
    EXPECT_EQ(names.Add(CString("beta")), 1);
    names.SetAt(0, "gamma");
    EXPECT_STREQ(names[0], "gamma");
    EXPECT_STREQ(names.GetAt(1), "beta");
    names.SetSize(4);
    EXPECT_EQ(names.GetSize(), 4);
    EXPECT_TRUE(names[3].IsEmpty());
    names.SetAtGrow(5, names[1]);  // the source lives in the storage that grows
    EXPECT_STREQ(names[5], "beta");
    names.InsertAt(1, "first", 2);
    EXPECT_EQ(names.GetSize(), 8);
    EXPECT_STREQ(names[2], "first");
    names.RemoveAt(0, 3);
    EXPECT_STREQ(names[0], "beta");
    names.RemoveAll();
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_TRUE(names.IsEmpty());
}

TEST(CArray, ScalarInstantiations)
{
    CByteArray bytes;
    bytes.Add(0x07);
    bytes.Add(0xFF);
    CDWordArray colours;
    colours.SetSize(3);
    EXPECT_EQ(colours[2], 0u);  // new elements are zero
    colours[1] = 0x00FF00;
    CUIntArray numbers;
    numbers.Append(numbers);
    numbers.Add(3);
    numbers.Append(numbers);
    EXPECT_EQ(bytes.GetSize(), 2);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(colours.GetAt(1), 0x00FF00u);
    EXPECT_EQ(numbers.GetSize(), 2);
    EXPECT_EQ(numbers.GetUpperBound(), 1);
    CArray<int, int> copy;
    copy.Add(1);
    CArray<int, int> other;
    other.Copy(copy);
    EXPECT_EQ(other[0], 1);
}

TEST(CArrayDeathTest, IndexOutsideTheArrayEndsTheProcess)
{
    CByteArray bytes;
    bytes.Add(1);
    EXPECT_DEATH(bytes.GetAt(1), "contract");
    EXPECT_DEATH(bytes.SetAt(-1, 0), "contract");
    EXPECT_DEATH(CString("ab").GetAt(2), "contract");
}

}  // namespace
