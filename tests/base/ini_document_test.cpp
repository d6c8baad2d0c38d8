#include "platform/base.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zendrik::base::IniDocument;

TEST(IniDocument, ParseAndTextKeepEveryByte)
{
    const std::string files[] = {
        "",
        "no line end",
        "[A]\r\nk=v\r\n; comment\r\n\r\n",
        "garbage \x01\x02\xff\n[B\nk\n=v\n  [ C ]  trailing\n\tkey\t=\t value \t\n",
        std::string("nul\0inside\n[A]\nk=v", 18),
        "\r\n\r\r\n\n",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(IniDocument::parse(file).text(), file);
    }
}

TEST(IniDocument, LooksUpValuesLikeTheProfileService)
{
    IniDocument d = IniDocument::parse(
        "top=before any section\n"
        "[Zendrik]\n"
        "  Port = 3 \n"
        "port=7\n"
        "Quoted=\"  padded  \"\n"
        "Single='x'\n"
        "Half=\"x\n"
        "Empty=\n"
        "; Hidden=1\n"
        "Eq=a=b\n"
        "[ Other ]\n"
        "Port=9\n"
        "[zendrik]\n"
        "Late=1\n");
    const struct { const char* section; const char* key; std::optional<std::string> value; } rows[] = {
        { "Zendrik", "Port", "3" },
        { "ZENDRIK", "pOrT", "3" },
        { "Zendrik", "Quoted", "  padded  " },
        { "Zendrik", "Single", "x" },
        { "Zendrik", "Half", "\"x" },
        { "Zendrik", "Empty", "" },
        { "Zendrik", "Hidden", std::nullopt },
        { "Zendrik", "; Hidden", std::nullopt },
        { "Zendrik", "Eq", "a=b" },
        { "Zendrik", "Late", std::nullopt },
        { "Zendrik", "top", std::nullopt },
        { "Other", "Port", "9" },
        { "Missing", "Port", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        EXPECT_EQ(d.value(row.section, row.key), row.value);
    }
    EXPECT_EQ(d.sectionNames(), (std::vector<std::string> { "Zendrik", "Other" }));
    EXPECT_EQ(d.keyNames("zendrik"), (std::vector<std::string> { "Port", "Quoted", "Single", "Half", "Empty", "Eq" }));
}

TEST(IniDocument, EditsTouchOnlyTheirLines)
{
    const std::string original = "; head\r\n[A]\r\nx=1\r\n; keep\r\n\r\n[B]\r\ny=2";
    const struct { const char* what; void (*edit)(IniDocument&); const char* expected; } rows[] = {
        { "change", [](IniDocument& d) { d.setValue("a", "X", "5"); },
          "; head\r\n[A]\r\nx=5\r\n; keep\r\n\r\n[B]\r\ny=2" },
        { "add to section after its last key", [](IniDocument& d) { d.setValue("A", "z", "3"); },
          "; head\r\n[A]\r\nx=1\r\nz=3\r\n; keep\r\n\r\n[B]\r\ny=2" },
        { "add after a last line without end", [](IniDocument& d) { d.setValue("B", "z", "3"); },
          "; head\r\n[A]\r\nx=1\r\n; keep\r\n\r\n[B]\r\ny=2\r\nz=3\r\n" },
        { "new section at the end", [](IniDocument& d) { d.setValue("C", "k", "v"); },
          "; head\r\n[A]\r\nx=1\r\n; keep\r\n\r\n[B]\r\ny=2\r\n[C]\r\nk=v\r\n" },
        { "remove key", [](IniDocument& d) { d.removeKey("A", "x"); },
          "; head\r\n[A]\r\n; keep\r\n\r\n[B]\r\ny=2" },
        { "remove absent key", [](IniDocument& d) { d.removeKey("A", "nope"); d.removeKey("nope", "x"); },
          "; head\r\n[A]\r\nx=1\r\n; keep\r\n\r\n[B]\r\ny=2" },
        { "remove section", [](IniDocument& d) { d.removeSection("a"); },
          "; head\r\n[B]\r\ny=2" },
        { "value that needs quotes to read back", [](IniDocument& d) { d.setValue("A", "x", " v "); },
          "; head\r\n[A]\r\nx=\" v \"\r\n; keep\r\n\r\n[B]\r\ny=2" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        IniDocument d = IniDocument::parse(original);
        row.edit(d);
        EXPECT_EQ(d.text(), row.expected);
    }
}

TEST(IniDocument, ValuesReadBackExactlyAndForgeriesAreRefused)
{
    for (const char* value : { "", "plain", " lead", "trail ", "\"quoted\"", "'q'", "a=b", "[x]", "; not a comment" }) {
        SCOPED_TRACE(value);
        IniDocument d;
        ASSERT_TRUE(d.setValue("S", "k", value));
        EXPECT_EQ(IniDocument::parse(d.text()).value("S", "k"), value);
    }
    const struct { const char* section; const char* key; const char* value; } refused[] = {
        { "S", "k", "x\n[Evil]\nk=v" }, { "S", "k", "x\r" }, { "S", "k=v", "x" }, { "S", "", "x" },
        { "S", "[k", "x" }, { "S", ";k", "x" }, { "S]", "k", "x" }, { "S\n", "k", "x" }, { "S", "k\n", "x" },
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(testing::Message() << row.section << "/" << row.key << "/" << row.value);
        IniDocument d = IniDocument::parse("[S]\nk=old\n");
        EXPECT_FALSE(d.setValue(row.section, row.key, row.value));
        EXPECT_EQ(d.text(), "[S]\nk=old\n");
    }
}

TEST(IniDocument, CaseFoldingIsAsciiOnly)
{
    EXPECT_TRUE(zendrik::base::equalsIgnoringAsciiCase("Receive Buffer", "RECEIVE buffer"));
    EXPECT_FALSE(zendrik::base::equalsIgnoringAsciiCase("\xe4", "\xc4")) << "no locale folding of 1252 letters";
    EXPECT_FALSE(zendrik::base::equalsIgnoringAsciiCase("Port", "Ports"));
}

}  // namespace
