#include "platform/base.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zendrik::base;

TEST(CodePages, TablesMapTheBytesThatMatter)
{
    const struct { unsigned char byte; char16_t ansi; char16_t oem; } rows[] = {
        { 0x41, u'A', u'A' }, { 0x80, u'€', u'Ç' }, { 0x81, 0x0081, u'ü' }, { 0x8D, 0x008D, u'ì' },
        { 0x8F, 0x008F, u'Å' }, { 0x90, 0x0090, u'É' }, { 0x9D, 0x009D, u'Ø' }, { 0x9F, u'Ÿ', u'ƒ' },
        { 0xB3, u'³', u'│' }, { 0xD5, u'Õ', u'ı' }, { 0xE1, u'á', u'ß' }, { 0xFF, u'ÿ', 0x00A0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.byte));
        EXPECT_EQ(ansiToUnicode(row.byte), row.ansi);
        EXPECT_EQ(oemToUnicode(row.byte), row.oem);
    }
}

TEST(CodePages, OemAndAnsiConvertWithBestFit)
{
    const struct { unsigned char oem; unsigned char ansi; } oemToAnsi[] = {
        { 0x81, 0xFC }, { 0x84, 0xE4 }, { 0x8E, 0xC4 }, { 0x99, 0xD6 }, { 0xE1, 0xDF }, { 0x9F, 0x83 },
        { 0xB3, '|' }, { 0xC4, '-' }, { 0xCD, '-' }, { 0xDA, '+' }, { 0xCE, '+' }, { 0xD5, 'i' }, { 0xF2, '_' },
        { 0xB0, '?' }, { 0xDB, '?' }, { 0x1A, 0x1A }, { 0x7F, 0x7F },
    };
    for (const auto& row : oemToAnsi) {
        SCOPED_TRACE(static_cast<int>(row.oem));
        char in[2] = { static_cast<char>(row.oem), 0 }, out[2] = { 'x', 'x' };
        ASSERT_TRUE(OemToCharA(in, out));
        EXPECT_EQ(static_cast<unsigned char>(out[0]), row.ansi);
        EXPECT_EQ(out[1], '\0');
    }
    const struct { unsigned char ansi; unsigned char oem; } ansiToOem[] = {
        { 0xFC, 0x81 }, { 0xE4, 0x84 }, { 0xDF, 0xE1 }, { 0x83, 0x9F }, { 0x8A, 'S' }, { 0x9E, 'z' },
        { 0x9F, 'Y' }, { 0x8C, 'O' }, { 0x93, '"' }, { 0x92, '\'' }, { 0x96, '-' }, { 0x85, '.' }, { 0x98, '~' },
        { 0x80, '?' }, { 0x99, '?' }, { 0x81, '?' }, { 0x9D, '?' },
    };
    for (const auto& row : ansiToOem) {
        SCOPED_TRACE(static_cast<int>(row.ansi));
        char in[2] = { static_cast<char>(row.ansi), 0 }, out[2] = { 'x', 'x' };
        ASSERT_TRUE(CharToOemA(in, out));
        EXPECT_EQ(static_cast<unsigned char>(out[0]), row.oem);
    }
}

TEST(CodePages, Latin1RoundTripsAndBufferFormsHonourTheirLength)
{
    std::string latin1;
    for (int b = 0xA0; b <= 0xFF; ++b)
        latin1.push_back(static_cast<char>(b));
    std::string oem(latin1.size(), '\0');
    ASSERT_TRUE(CharToOemBuffA(latin1.data(), oem.data(), static_cast<DWORD>(latin1.size())));
    std::string back = oem;
    ASSERT_TRUE(OemToCharBuffA(back.data(), back.data(), static_cast<DWORD>(back.size()))) << "in place";
    EXPECT_EQ(back, latin1);

    char buffer[] = { '\x81', '\0', '\x84', 'Z', '\x99' };
    ASSERT_TRUE(OemToCharBuffA(buffer, buffer, 3));
    EXPECT_EQ(std::string(buffer, 5), std::string("\xfc\0\xe4Z\x99", 5)) << "past NUL, not past length";
    EXPECT_FALSE(OemToCharA(nullptr, buffer));
}

TEST(CodePages, SizeQueryAndBufferRulesOfBothDirections)
{
    const char text[] = "Gr\xfc\xdf";  // "Grüß" in ANSI
    const struct { const char* what; int sourceLength; int destinationLength; int result; DWORD error; } rows[] = {
        { "query with NUL", -1, 0, 5, 0 },
        { "query counted", 4, 0, 4, 0 },
        { "exact room", 4, 4, 4, 0 },
        { "too small", 4, 3, 0, ERROR_INSUFFICIENT_BUFFER },
        { "zero source", 0, 8, 0, ERROR_INVALID_PARAMETER },
        { "negative source", -2, 8, 0, ERROR_INVALID_PARAMETER },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WCHAR wide[8] = {};
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, row.sourceLength, wide, row.destinationLength), row.result);
        EXPECT_EQ(GetLastError(), row.error);
        char narrow[8] = {};
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Grüß", row.sourceLength, narrow, row.destinationLength, nullptr, nullptr),
                  row.result);
        EXPECT_EQ(GetLastError(), row.error);
    }
    WCHAR wide[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 8), 5);
    EXPECT_EQ(std::u16string(wide), u"Grüß");
    ASSERT_EQ(MultiByteToWideChar(CP_OEMCP, 0, "\x81", 1, wide, 8), 1);
    EXPECT_EQ(wide[0], u'ü');
    EXPECT_EQ(MultiByteToWideChar(437, 0, text, -1, wide, 8), 0) << "only the fixed pages";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Long ASCII runs are copied block by block: a byte outside ASCII at any place of a block, or
// just after one, still goes through the table, in both directions and both code pages.
TEST(CodePages, EveryByteInsideLongAsciiTextRoundTrips)
{
    for (UINT page : { UINT{CP_ACP}, UINT{CP_OEMCP} }) {
        for (std::size_t place : { 0, 1, 15, 16, 17, 31, 32, 39 }) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string narrow(40, 'a');
                narrow[place] = static_cast<char>(byte);
                SCOPED_TRACE(::testing::Message() << "page " << page << " place " << place << " byte " << byte);
                char16_t wide[40] = {};
                ASSERT_EQ(MultiByteToWideChar(page, 0, narrow.data(), 40, wide, 40), 40);
                EXPECT_EQ(wide[place], page == CP_ACP ? ansiToUnicode(static_cast<unsigned char>(byte))
                                                      : oemToUnicode(static_cast<unsigned char>(byte)));
                EXPECT_EQ(std::u16string_view(wide, place), std::u16string(place, u'a'));
                char back[40] = {};
                BOOL used = TRUE;
                ASSERT_EQ(WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, 40, back, 40, nullptr, &used), 40);
                EXPECT_EQ(std::string(back, 40), narrow);
                EXPECT_EQ(used, FALSE);
            }
        }
    }
    // Too small a destination is refused and left untouched; a size query writes nothing.
    char16_t wide[4] = { u'x', u'x', u'x', u'x' };
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcde", 5, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string_view(wide, 4), u"xxxx");
    char narrow[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcde", 5, narrow, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(narrow, 4), "xxxx");
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcde", 5, nullptr, 0, nullptr, nullptr), 5);
}

TEST(CodePages, Utf8DecodesStrictlyOrWithReplacement)
{
    const struct { std::string in; std::u16string lenient; bool valid; } rows[] = {
        { "abc", u"abc", true },
        { "\xc3\xbc", u"ü", true },
        { "\xe2\x82\xac", u"€", true },
        { "\xf0\x9f\x98\x80", u"\U0001F600", true },
        { "\xc3", u"\xfffd", false },
        { "\xc0\xaf", u"\xfffd\xfffd", false },
        { "\xe0\x80\xaf", u"\xfffd\xfffd\xfffd", false },
        { "\xed\xa0\x80", u"\xfffd\xfffd\xfffd", false },
        { "\xe2\x82", u"\xfffd", false },
        { "\xe2\x82z", u"\xfffdz", false },
        { "\xf4\x90\x80\x80", u"\xfffd\xfffd\xfffd\xfffd", false },
        { "a\xffz", u"a\xfffdz", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        int length = static_cast<int>(row.in.size());
        int needed = MultiByteToWideChar(CP_UTF8, 0, row.in.data(), length, nullptr, 0);
        std::u16string out(static_cast<std::size_t>(needed), u'\0');
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, row.in.data(), length, out.data(), needed), needed);
        EXPECT_EQ(out, row.lenient);
        SetLastError(0);
        int strict = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, row.in.data(), length, nullptr, 0);
        EXPECT_EQ(strict != 0, row.valid);
        if (!row.valid) {
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        }
    }
}

TEST(CodePages, WideToNarrowMarksTheDefaultCharacter)
{
    const struct { UINT page; DWORD flags; std::u16string in; std::string out; bool usedDefault; } rows[] = {
        { CP_ACP, 0, u"Grüß €", "Gr\xfc\xdf \x80", false },
        { CP_ACP, 0, u"Ā─", "A-", false },
        { CP_ACP, WC_NO_BEST_FIT_CHARS, u"Ā─", "##", true },
        { CP_ACP, 0, u"日", "#", true },
        { CP_OEMCP, 0, u"ü€", "\x81#", true },
        { CP_OEMCP, 0, u"Š│", "S\xb3", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.page << " " << row.flags << " " << row.out);
        char out[16] = {};
        BOOL used = 7;
        int n = WideCharToMultiByte(row.page, row.flags, row.in.data(), static_cast<int>(row.in.size()), out, 16, "#", &used);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), row.out);
        EXPECT_EQ(used, row.usedDefault ? TRUE : FALSE);
    }
    char out[16] = {};
    int n = WideCharToMultiByte(CP_UTF8, 0, u"ü\xd800z", 3, out, 16, nullptr, nullptr);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), "\xc3\xbc\xef\xbf\xbdz") << "a lone surrogate";
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", 1, out, 16, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
