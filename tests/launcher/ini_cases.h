// Lookup cases shared by the scanner over memory and CIniFile over real files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace launchertest {

struct IniCase {
    std::string name;
    std::string bytes;
    const char* section;
    const char* key;
    std::string expected;  // the fallback is always "<default>"
    // Depends on what the text-mode stream or the line reader makes of the bytes (CR LF,
    // 0x1A, NUL): only meaningful through a real file.
    bool streamOnly = false;
};

inline void PrintTo(const IniCase& row, std::ostream* out) { *out << row.name; }

inline constexpr const char* kDefault = "<default>";

inline std::vector<IniCase> iniCases()
{
    std::vector<IniCase> rows = {
    {"EmptyFile", "", "Setup", "Program", kDefault},
    {"Plain", "[Setup]\nProgram=a.exe\n", "Setup", "Program", "a.exe"},
    {"SectionPrefixFirstWins", "[SetupOptions]\nProgram=a\n[Setup]\nProgram=b\n", "Setup", "Program", "a"},
    {"OnlyFirstSectionSearched", "[SetupOptions]\nX=1\n[Setup]\nProgram=b\n", "Setup", "Program", kDefault},
    {"SectionInsideValue", "Note=see [Setup] below\n[Setup]\nProgram=x\n", "Setup", "Program", kDefault},
    {"SectionAnywhereOpensScan", "x=[Setup\nProgram=v\n", "Setup", "Program", "v"},
    {"DoubleBracketNoCandidate", "[[Setup]\nProgram=x\n", "Setup", "Program", kDefault},
    {"BlankInsideBracket", "[ Setup]\nProgram=x\n", "Setup", "Program", kDefault},
    {"SectionCaseMatters", "[setup]\nProgram=x\n", "Setup", "Program", kDefault},
    {"KeyCaseMatters", "[Setup]\nprogram=x\n", "Setup", "Program", kDefault},
    {"BlankBeforeEquals", "[Setup]\nProgram = x\n", "Setup", "Program", kDefault},
    {"LongerKeyNotPrefix", "[Setup]\nProgramName=Foo\n", "Setup", "Program", kDefault},
    {"KeySuffixMatches", "[Setup]\nProgramName=Foo\n", "Setup", "Name", "Foo"},
    {"LongerKeyEndsWithName", "[Setup]\nMyProgram=x\n", "Setup", "Program", "x"},
    {"KeyInComment", "[Setup]\n; Program=old\nProgram=new\n", "Setup", "Program", "old"},
    {"KeyInValue", "[Setup]\nNote=Program=x\n", "Setup", "Program", "x"},
    {"UsedUpByteHidesMatch", "[Setup]\nPProgram=x\n", "Setup", "Program", kDefault},
    {"BracketEndsKeySearch", "[Setup]\nA=1\n[Other]\nProgram=x\n", "Setup", "Program", kDefault},
    {"BracketExpectedByName", "[Setup]\n[x=1\n", "Setup", "[x", "1"},
    {"HeaderLineScanned", "[Setup] Program=inline\n", "Setup", "Program", "inline"},
    {"LinesBeforeFirstSectionIgnored", "Program=x\n[Setup]\nY=1\n", "Setup", "Program", kDefault},
    {"EmptySectionName", "; c\n[Other]\nProgram=x\n", "", "Program", "x"},
    {"EmptyKeyName", "[Setup]\nabc=1\n", "Setup", "", "1"},
    {"EmptyKeyNameStopsAtBracket", "[Setup]\nabc\n[X]=1\n", "Setup", "", kDefault},
    {"EmptyValue", "[Setup]\nProgram=\nX=1\n", "Setup", "Program", ""},
    {"EqualsAtEndOfData", "[Setup]\nProgram=", "Setup", "Program", kDefault},
    {"ValueWithoutLineEnd", "[Setup]\nProgram=abc", "Setup", "Program", "abc"},
    {"ValueUntrimmed", "[Setup]\nProgram=a.exe ; main\n", "Setup", "Program", "a.exe ; main"},
    {"LoneCrStaysInValue", "[Setup]\nProgram=a\rb\n", "Setup", "Program", "a\rb"},
    {"BlanksKeptCrLfFolded", "[Setup]\r\nProgram=  abc  \r\n", "Setup", "Program", "  abc  ", true},
    {"CrLfFile", "[Setup]\r\nA=1\r\nProgram=abc\r\nB=2\r\n", "Setup", "Program", "abc", true},
    {"CrBeforeCtrlZ", "[Setup]\nProgram=abc\r\x1A\nmore\n", "Setup", "Program", "abc\r", true},
    {"NothingAfterCtrlZ", "[Setup]\nA=1\n\x1AProgram=x\n", "Setup", "Program", kDefault, true},
    {"SectionAfterCtrlZ", "\x1A[Setup]\nProgram=x\n", "Setup", "Program", kDefault, true},
    {"ValueCutByCtrlZ", "[Setup]\nProgram=ab\x1A" "cd\n", "Setup", "Program", "ab", true},
    {"CtrlZRightBehindEquals", "[Setup]\nProgram=\x1A" "abc\n", "Setup", "Program", kDefault, true},
    {"NulEndsDeliveredValue", std::string("[Setup]\nProgram=ab\0cd\n", 22), "Setup", "Program", "ab", true},
    {"NameWithShellCharacters", "[Setup]\nProgram=$(rm -rf x) \"a b\".exe;|&\n", "Setup", "Program",
     "$(rm -rf x) \"a b\".exe;|&"},
    };
    // Values around the line reader's 128-character pieces, with and without a line end.
    for (std::size_t length : {127, 128, 129, 256, 300}) {
        std::string value;
        for (std::size_t n = 0; n < length; ++n)
            value += static_cast<char>('a' + n % 26);
        std::string name = "Value" + std::to_string(length);
        rows.push_back({name + "LineEnd", "[Setup]\nProgram=" + value + "\nX=1\n", "Setup", "Program", value});
        rows.push_back({name + "AtEnd", "[Setup]\nProgram=" + value, "Setup", "Program", value});
    }
    return rows;
}

}  // namespace launchertest
