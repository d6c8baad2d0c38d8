// Code pages: ANSI is Windows-1252, OEM is 850; both fixed 256-entry tables.
#pragma once

#include "platform/base/export.h"

#include "platform/wintypes.h"

#include <optional>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// OEM <-> ANSI through Unicode, in place when source and destination are the same. A character
// without an equivalent takes its best fit (the unaccented letter, the ASCII look-alike of a
// quote or dash, "-", "|" or "+" for box-drawing lines), otherwise "?".
ZBASE_API BOOL OemToCharA(LPCSTR source, LPSTR destination);
ZBASE_API BOOL CharToOemA(LPCSTR source, LPSTR destination);
ZBASE_API BOOL OemToCharBuffA(LPCSTR source, LPSTR destination, DWORD length);
ZBASE_API BOOL CharToOemBuffA(LPCSTR source, LPSTR destination, DWORD length);
ZBASE_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        WCHAR* destination, int destinationLength);
ZBASE_API int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength,
                        LPSTR destination, int destinationLength, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);
// Both: a source length of -1 means NUL-terminated, the NUL counted and converted; a length of
// 0 fails with ERROR_INVALID_PARAMETER; a destination length of 0 returns the size needed; a
// destination too small gives 0 and ERROR_INSUFFICIENT_BUFFER. Broken UTF-8 and lone
// surrogates become U+FFFD (or fail with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS). CP_UTF8 takes no default character.

namespace zendrik::base {
// One character of a code page as Unicode, and back (best fit unless told otherwise).
ZBASE_API char16_t ansiToUnicode(unsigned char c);
ZBASE_API char16_t oemToUnicode(unsigned char c);
enum class BestFitMode { Allowed, Forbidden };
ZBASE_API std::optional<unsigned char> unicodeToAnsi(char16_t c, BestFitMode mode = BestFitMode::Allowed);
ZBASE_API std::optional<unsigned char> unicodeToOem(char16_t c, BestFitMode mode = BestFitMode::Allowed);
}  // namespace zendrik::base
