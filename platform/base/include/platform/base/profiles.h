// Private INI profiles over the one atomic INI store every per-user store goes through.
#pragma once

#include "platform/base/export.h"

#include "platform/wintypes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Private INI profiles. A file name without a folder lives in configDirectory().
// An absent key gives the default (trailing blanks of the default removed) and leaves
// ERROR_FILE_NOT_FOUND in the last error; a NULL section lists the section names, a NULL key
// the key names, each NUL-terminated with one more NUL at the end. A value in matching single
// or double quotes is returned without them. C linkage, so scripts and tools in other
// languages read and write the stores through the same code.
extern "C" {
ZBASE_API UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
ZBASE_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);
// A NULL key deletes the section, a NULL value deletes the key. Names or values holding a line
// break are refused with ERROR_INVALID_PARAMETER (they would forge other lines).
ZBASE_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
}

namespace zendrik::base {

// ${XDG_CONFIG_HOME:-$HOME/.config}/zendrik, created 0700 on demand (a relative
// XDG_CONFIG_HOME is ignored, as the XDG rules say). The path is returned even when it
// cannot be created; the store that uses it then fails with the last error set.
ZBASE_API std::string configDirectory();

// Names of sections and keys match with ASCII case folding, whatever the locale.
ZBASE_API bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// An INI file as lines. Parsing is lenient: a line that is neither "[section]" nor
// "key=value" (comments, garbage, binary bytes) is kept and written back unchanged, as is
// every line that no edit touches, with its own line end. The first section of a name is the
// one read and written; names given to every function are trimmed of blanks and tabs, as the
// file's own names are; values are trimmed likewise and lose one pair of matching quotes;
// setValue quotes a value that would otherwise not read back exactly.
class ZBASE_API IniDocument {
public:
    static IniDocument parse(std::string_view bytes);
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    // false (and no change) for names or values that cannot be stored: a line break or NUL
    // anywhere, an empty key, "=" in a key, "]" in a section name.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // Every entry of the key in the section; every section of the name.
    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

    static bool isStorableSection(std::string_view section);
    static bool isStorableKey(std::string_view key);
    static bool isStorableValue(std::string_view value);

    struct Line {
        enum class Kind { Other, Section, Entry };
        std::string text;  // without its line end
        std::string end;   // "\n", "\r\n" or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;  // section or key, trimmed
        std::string value; // raw value, trimmed
    };
    // One line as parse() reads it, for readers that go through a file line by line.
    static Line classifyLine(std::string text, std::string_view end);
    // A name as every function reads it: without outer blanks and tabs.
    static std::string_view trimmedName(std::string_view name);
    // What a line's raw value reads as: one pair of matching quotes taken off.
    static std::string valueOf(std::string_view raw);

private:
    std::size_t findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;
    void insertLine(std::size_t at, Line line);
    std::vector<Line> m_lines;
};

// One INI file written atomically: an advisory lock on the stable sibling "<file>.lock"
// (never on the file the rename replaces), read, edit, write "<file>.tmp-XXXXXX" in the same
// folder, fsync, rename over the file, fsync the folder. Files are 0600 whatever the umask.
// A file that exists but cannot be read is never replaced. Readers take no lock: the rename
// shows them the old or the new file, never a torn one. Only regular files are stores: a FIFO
// or device in the way fails at once (ERROR_ACCESS_DENIED), as does a lock file that is a
// link. A store that is a link is written through to its target; a store without the owner's
// write bit fails the write (ERROR_ACCESS_DENIED) and stays as it is. Temporary files of
// writers killed before their rename are removed by the next write, once a minute old.
class ZBASE_API IniStore {
public:
    explicit IniStore(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }

    // The file as it is now; an absent file reads as empty. nullopt, last error set, when it
    // cannot be read.
    std::optional<IniDocument> load() const;
    // Single values and name lists read the file line by line, in memory bounded by its longest
    // line, and stop at the end of the section. A section that has been read is remembered
    // (while the file stays the same), so a reader of several keys reads the file once.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::vector<std::string> sectionNames() const;
    // nullopt when the section does not exist.
    std::optional<std::vector<std::string>> keyNames(std::string_view section) const;

    // Read-modify-write under the lock. The edit returns false to write nothing. false with
    // the last error set on failure; the file is then as it was.
    using Edit = std::function<bool(IniDocument&)>;
    bool update(const Edit& edit);
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

private:
    std::string m_path;
};

// Where a profile file name lives: a name without a folder in configDirectory(), other names
// through resolvePath (either separator, names found regardless of case).
ZBASE_API std::string profilePath(std::string_view fileName);

// The integer of a profile value: blanks and tabs around it ignored, an optional sign, decimal
// digits up to the first other character (so "102abc" is 102, "abc" and "" are 0, "0x1A" is 0);
// a negative number is returned as its 32-bit two's complement; a number outside
// -2147483648..4294967295 is 0. Locale independent.
ZBASE_API UINT profileIntFromString(std::string_view value);

}  // namespace zendrik::base
