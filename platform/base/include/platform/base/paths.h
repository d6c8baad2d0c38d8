// Windows-style paths on POSIX and the directory search.
#pragma once

#include "platform/base/export.h"

#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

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
ZBASE_API HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
ZBASE_API BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);  // ERROR_NO_MORE_FILES at the end
ZBASE_API BOOL FindClose(HANDLE search);
// Attributes of an entry; a trailing separator is allowed after a folder only.
ZBASE_API DWORD GetFileAttributesA(LPCSTR path);
// The process's current folder; the size needed (NUL included) when the buffer is too small.
ZBASE_API DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);

namespace zendrik::base {

// `path` with its links, "." and ".." resolved (realpath), or `path` itself where it does not
// resolve (a file that does not exist yet, say).
ZBASE_API std::string resolvedPath(const std::string& path);

// The pure part of a path: its components after the dot, dot-dot and trailing dot/blank rules.
struct WindowsPath {
    bool absolute = false;
    bool trailingSeparator = false;
    std::vector<std::string> components;
};
ZBASE_API WindowsPath splitWindowsPath(std::string_view path);

// A Windows-style path resolved against the file system. `path` is the POSIX path, with the
// on-disk spelling of every component that exists and the given spelling of the rest.
struct ResolvedPath {
    std::string path;
    bool exists = false;         // the whole path names an entry
    bool parentExists = false;   // every component but the last names an entry
    bool trailingSeparator = false;
};
ZBASE_API ResolvedPath resolvePath(std::string_view windowsPath);

// Win32 attributes and times of a POSIX path (stat, so links count as what they point to).
ZBASE_API bool findDataOf(const std::string& posixPath, std::string_view name, WIN32_FIND_DATAA& data);

}  // namespace zendrik::base
