// platform/base: handles and last-error codes, events, ANSI/OEM code pages, private INI
// profiles over the atomic store, Windows-style paths, text-mode streams, child processes.
//
// Error contract: functions at the Win32 surface return BOOL (or a handle, a count) and set
// the calling thread's last-error code on failure; nothing throws.
#pragma once

#include "platform/wintypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Last-error codes (Windows numbering). FormatMessageA has an English text for each.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_BAD_COMMAND = 22;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_COUNTER_TIMEOUT = 1121;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;
constexpr DWORD ERROR_HOST_UNREACHABLE = 1232;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD WSAHOST_NOT_FOUND = 11001;

extern "C" {
DWORD GetLastError();
void SetLastError(DWORD code);
}

// The detail of the calling thread's last failure in the system's own words ("/dev/ttyUSB0:
// permission denied; the device belongs to group dialout"), or "" when the failure that set
// the current code recorded none. Stores at most size - 1 characters and a NUL; returns the
// detail's full length. A detail lasts until the last-error code changes.
extern "C" DWORD zendrik_last_error_detail(LPSTR buffer, DWORD size);
// FormatMessageA's text of a code without CR LF, "" for a code without one; unlike
// FormatMessageA it never changes the last error, so a host can read code, detail and text
// in any order. Same buffer rule and result as above.
extern "C" DWORD zendrik_error_text(DWORD code, LPSTR buffer, DWORD size);

namespace zendrik::base {

// Sets the last-error code together with its detail (and traces the failure).
void setLastErrorDetail(DWORD code, std::string_view detail);
void setLastErrorDetailf(DWORD code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same without the trace line, for a failure that repeats one already traced (a device
// that went away fails every later call for the same reason).
void setLastErrorDetailUntraced(DWORD code, std::string_view detail);
std::string lastErrorDetail();
// The C library's English description of an errno value, lower case ("permission denied"),
// whatever locale the host set; for details.
std::string errnoText(int error);

// The opt-in trace: ZENDRIK_TRACE=1 (standard error) or =<file>, read once when the library
// loads; ZENDRIK_TRACE_DATA=1 adds the bytes of every transfer. Callers test tracing()
// first, so a process without the variable pays one load and a branch per event.
enum TraceLevel : int { kTraceOff = 0, kTraceEvents = 1, kTraceData = 2 };
extern std::atomic<int> g_traceLevel;
inline bool tracing()
{
    return g_traceLevel.load(std::memory_order_relaxed) != kTraceOff;
}
inline bool tracingData()
{
    return g_traceLevel.load(std::memory_order_relaxed) >= kTraceData;
}
// One line "zendrik[pid] hh:mm:ss.mmm area: text", written with one write().
void trace(const char* area, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "area: what N bytes: 41 42 0D".
void traceBytes(const char* area, const char* what, const void* bytes, std::size_t count);

namespace testing {
// Redirects the trace to a file (appending) at the given level; kTraceOff switches it off.
bool traceTo(const std::string& path, TraceLevel level);
}  // namespace testing

}  // namespace zendrik::base

constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// The English text of a last-error code, ending with CR LF as the platform's texts do; 0 and
// ERROR_MR_MID_NOT_FOUND (317) in the last error when the code has no text. Only
// FORMAT_MESSAGE_FROM_SYSTEM is served (ERROR_INVALID_PARAMETER otherwise); language 0 or any
// English language id; a buffer too small for text and NUL gives 0 and
// ERROR_INSUFFICIENT_BUFFER. Returns the characters stored without the NUL.
extern "C" DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                LPSTR buffer, DWORD size, void* arguments);

// ---------------------------------------------------------------------------------------------
// Handles. A HANDLE names a kernel object owned by the handle table; CloseHandle deletes it.
BOOL CloseHandle(HANDLE handle);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

struct SECURITY_ATTRIBUTES;

// Events (eventfd-backed, so they are pollable descriptors and can be counted).
HANDLE CreateEventA(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

void Sleep(DWORD milliseconds);
DWORD GetTickCount();

namespace zendrik::base {

// Base of every object a HANDLE can name. Other layers (comm's devices) derive from it.
// A wait on several objects (the window layer's MsgWaitForMultipleObjects) polls each one's
// wait source and then asks it whether it is signalled: a descriptor may wake a waiter for
// less (a network port's Telnet command), so the answer, not the descriptor, counts.
class KernelObject {
public:
    virtual ~KernelObject() = default;

    // A descriptor to poll for `events` (POLLIN, POLLOUT), and at most `timeoutMs` before
    // asking again (-1: no limit). fd -1 and no limit: the object cannot be waited on.
    struct WaitSource {
        int fd = -1;
        short events = 0;
        int timeoutMs = -1;
    };
    enum class SignalUse { Peek, Take };
    virtual WaitSource waitSource() { return {}; }
    // Signalled now? Take consumes what the object's kind consumes (an automatic event).
    virtual bool checkSignal(SignalUse) { return false; }
};

// An event on an eventfd: signalled while its counter is non-zero, so other layers can poll
// fd() for POLLIN together with their own descriptors. A manual-reset event stays signalled
// until reset(); an automatic one is consumed by the wait that sees it.
class Event : public KernelObject {
public:
    enum class Reset { Manual, Automatic };
    enum class State { Clear, Signalled };

    // Null with the last error set when no descriptor is left.
    static std::unique_ptr<Event> create(Reset reset, State initial);
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    int fd() const { return m_fd; }
    Reset resetMode() const { return m_reset; }
    bool set();
    bool reset();
    bool isSignalled() const;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (last error set), as WaitForSingleObject.
    DWORD wait(DWORD milliseconds);
    WaitSource waitSource() override { return {m_fd, 0x001 /* POLLIN */, -1}; }
    bool checkSignal(SignalUse use) override { return use == SignalUse::Peek ? isSignalled() : wait(0) == WAIT_OBJECT_0; }

private:
    Event(int fd, Reset reset, State initial)
        : m_fd(fd), m_reset(reset), m_signalled(initial == State::Signalled) {}
    int m_fd;
    Reset m_reset;
    // A manual event changes state only in set() and reset(), so they know it and skip the
    // system call that would not change it (a transfer's event is set on every transfer).
    std::mutex m_mutex;
    bool m_signalled;
};

// Takes ownership; returns the new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE registerHandle(std::unique_ptr<KernelObject> object);
// The object behind a live handle, or null (ERROR_INVALID_HANDLE set) for a stale one.
KernelObject* objectOf(HANDLE handle);
// The object as T, or null with ERROR_INVALID_HANDLE when the handle is stale or names
// another kind of object.
template <typename T> T* handleAs(HANDLE handle)
{
    KernelObject* object = objectOf(handle);
    T* typed = dynamic_cast<T*>(object);
    if (object && !typed)
        SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}
// Number of live handles of the process, for leak checks in tests.
std::size_t liveHandleCount();

// Sets the last error from an errno value with the closest Windows code.
void setLastErrorFromErrno(int error);
DWORD windowsErrorFromErrno(int error);

// ${XDG_CONFIG_HOME:-$HOME/.config}/zendrik, created 0700 on demand (a relative
// XDG_CONFIG_HOME is ignored, as the XDG rules say). The path is returned even when it
// cannot be created; the store that uses it then fails with the last error set.
std::string configDirectory();

// The file name of the shared object or program that contains `address` (dladdr; a program
// uses /proc/self/exe): full path, and the application name (file name without extension).
std::string moduleFilePath(const void* address);
std::string moduleAppName(const void* address);

// `path` with its links, "." and ".." resolved (realpath), or `path` itself where it does not
// resolve (a file that does not exist yet, say).
std::string resolvedPath(const std::string& path);

}  // namespace zendrik::base

// ---------------------------------------------------------------------------------------------
// Code pages: ANSI is Windows-1252, OEM is 850; both fixed 256-entry tables.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// OEM <-> ANSI through Unicode, in place when source and destination are the same. A character
// without an equivalent takes its best fit (the unaccented letter, the ASCII look-alike of a
// quote or dash, "-", "|" or "+" for box-drawing lines), otherwise "?".
BOOL OemToCharA(LPCSTR source, LPSTR destination);
BOOL CharToOemA(LPCSTR source, LPSTR destination);
BOOL OemToCharBuffA(LPCSTR source, LPSTR destination, DWORD length);
BOOL CharToOemBuffA(LPCSTR source, LPSTR destination, DWORD length);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        WCHAR* destination, int destinationLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength,
                        LPSTR destination, int destinationLength, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);
// Both: a source length of -1 means NUL-terminated, the NUL counted and converted; a length of
// 0 fails with ERROR_INVALID_PARAMETER; a destination length of 0 returns the size needed; a
// destination too small gives 0 and ERROR_INSUFFICIENT_BUFFER. Broken UTF-8 and lone
// surrogates become U+FFFD (or fail with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS). CP_UTF8 takes no default character.

namespace zendrik::base {
// One character of a code page as Unicode, and back (best fit unless told otherwise).
char16_t ansiToUnicode(unsigned char c);
char16_t oemToUnicode(unsigned char c);
enum class BestFitMode { Allowed, Forbidden };
std::optional<unsigned char> unicodeToAnsi(char16_t c, BestFitMode mode = BestFitMode::Allowed);
std::optional<unsigned char> unicodeToOem(char16_t c, BestFitMode mode = BestFitMode::Allowed);
}  // namespace zendrik::base

// ---------------------------------------------------------------------------------------------
// Private INI profiles. A file name without a folder lives in configDirectory().
// An absent key gives the default (trailing blanks of the default removed) and leaves
// ERROR_FILE_NOT_FOUND in the last error; a NULL section lists the section names, a NULL key
// the key names, each NUL-terminated with one more NUL at the end. A value in matching single
// or double quotes is returned without them. C linkage, so scripts and tools in other
// languages read and write the stores through the same code.
extern "C" {
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);
// A NULL key deletes the section, a NULL value deletes the key. Names or values holding a line
// break are refused with ERROR_INVALID_PARAMETER (they would forge other lines).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
}

namespace zendrik::base {

// Names of sections and keys match with ASCII case folding, whatever the locale.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// An INI file as lines. Parsing is lenient: a line that is neither "[section]" nor
// "key=value" (comments, garbage, binary bytes) is kept and written back unchanged, as is
// every line that no edit touches, with its own line end. The first section of a name is the
// one read and written; names given to every function are trimmed of blanks and tabs, as the
// file's own names are; values are trimmed likewise and lose one pair of matching quotes;
// setValue quotes a value that would otherwise not read back exactly.
class IniDocument {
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
class IniStore {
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
std::string profilePath(std::string_view fileName);

// The integer of a profile value: blanks and tabs around it ignored, an optional sign, decimal
// digits up to the first other character (so "102abc" is 102, "abc" and "" are 0, "0x1A" is 0);
// a negative number is returned as its 32-bit two's complement; a number outside
// -2147483648..4294967295 is 0. Locale independent.
UINT profileIntFromString(std::string_view value);


}  // namespace zendrik::base

// ---------------------------------------------------------------------------------------------
// Windows-style paths on POSIX: backslash and slash both separate; "." and ".." are applied
// to the text as Win32 does; trailing dots and blanks of a component are dropped; a component
// that does not exist with its exact spelling is found regardless of (ASCII) case.
constexpr DWORD MAX_PATH = 260;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};

// The search lists "." and ".." first where the folder has them, then the other entries in
// the order the directory gives them; a pattern "*.*" matches every name; names match
// without regard to ASCII case. A pattern ending with a separator finds nothing
// (ERROR_FILE_NOT_FOUND); a missing folder gives ERROR_PATH_NOT_FOUND. A symbolic link to a
// folder counts as a folder. Names too long for cFileName are left out.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);  // ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE search);
// Attributes of an entry; a trailing separator is allowed after a folder only.
DWORD GetFileAttributesA(LPCSTR path);
// The process's current folder; the size needed (NUL included) when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

namespace zendrik::base {

// The pure part of a path: its components after the dot, dot-dot and trailing dot/blank rules.
struct WindowsPath {
    bool absolute = false;
    bool trailingSeparator = false;
    std::vector<std::string> components;
};
WindowsPath splitWindowsPath(std::string_view path);

// A Windows-style path resolved against the file system. `path` is the POSIX path, with the
// on-disk spelling of every component that exists and the given spelling of the rest.
struct ResolvedPath {
    std::string path;
    bool exists = false;         // the whole path names an entry
    bool parentExists = false;   // every component but the last names an entry
    bool trailingSeparator = false;
};
ResolvedPath resolvePath(std::string_view windowsPath);

// Win32 attributes and times of a POSIX path (stat, so links count as what they point to).
bool findDataOf(const std::string& posixPath, std::string_view name, WIN32_FIND_DATAA& data);

// A buffered file stream with the C run time's text mode: CR LF reads as LF, a lone CR is
// kept, a byte 0x1A ends the data (and every later read) until the next seek; writing turns
// LF into CR LF. Binary mode passes bytes unchanged. A read error is not the end of the data:
// read() returns -1 with the last error set. A folder does not open as a file
// (ERROR_ACCESS_DENIED). Descriptors are close-on-exec. One thread at a time.
class FileStream {
public:
    enum class Access { Read, Write, ReadWrite };
    enum class Creation { OpenExisting, CreateAlways, OpenAlways };
    enum class Translation { Text, Binary };
    enum class Origin { Begin, Current, End };
    struct Options {
        Access access = Access::Read;
        Creation creation = Creation::OpenExisting;
        Translation translation = Translation::Text;
        std::size_t bufferSize = 4096;
    };

    // Null with the last error set (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
    // ERROR_ACCESS_DENIED, ERROR_INVALID_NAME for a file named with a trailing separator).
    static std::unique_ptr<FileStream> open(std::string_view windowsPath, const Options& options);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Bytes delivered (0 only at the end of the data), or -1 on a read error.
    std::ptrdiff_t read(void* buffer, std::size_t size);
    // One delivered byte, -1 at the end of the data, -2 on a read error.
    int get();
    // A line up to and including LF (LF kept); false at the end of the data with nothing read
    // or on a read error (error() tells which).
    bool readLine(std::string& line);
    bool write(const void* data, std::size_t size);
    bool flush();
    // The file position of the next byte; seeking clears the end state of 0x1A.
    std::int64_t tell() const;
    bool seek(std::int64_t offset, Origin origin);
    std::int64_t length() const;
    bool error() const { return m_error; }
    void clearError() { m_error = false; }
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }

private:
    FileStream(int fd, std::string path, const Options& options);
    enum class Fill { Data, End, Error };
    Fill fill();
    int rawPeek();
    int m_fd;
    std::string m_path;
    Options m_options;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::int64_t m_bufferOffset = 0;  // file offset of m_buffer[0]
    bool m_ctrlZ = false;
    bool m_error = false;
    bool m_pendingError = false;
};

}  // namespace zendrik::base

// ---------------------------------------------------------------------------------------------
// Starting a program: posix_spawn of the resolved path (no PATH search, no shell), argv exactly
// as given, environment and current folder inherited, descriptors other than the standard
// streams closed, signal dispositions and mask reset. _P_NOWAIT returns the child's pid,
// _P_WAIT its exit code; -1 with errno and the last error set on failure (a missing file
// ERROR_FILE_NOT_FOUND, a missing folder ERROR_PATH_NOT_FOUND, a file that is no program
// ERROR_BAD_EXE_FORMAT, one that may not be run or a folder ERROR_ACCESS_DENIED).
// Children started with _P_NOWAIT are reaped when they end (see the README), and only they.
constexpr int _P_WAIT = 0;
constexpr int _P_NOWAIT = 1;
extern "C" std::intptr_t _spawnl(int mode, const char* path, const char* arg0, ...);

namespace zendrik::base {
enum class SpawnMode { Wait, NoWait };
std::intptr_t spawnProcess(SpawnMode mode, std::string_view windowsPath, const std::vector<std::string>& arguments);
// Reaps every finished child that spawnProcess started; harmless to call at any time (the
// message loop may call it when idle). Returns how many of them are still running.
std::size_t reapFinishedChildren();
}  // namespace zendrik::base
