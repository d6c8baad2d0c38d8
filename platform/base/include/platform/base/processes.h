// The running module's own file name, and starting child processes.
#pragma once

#include "platform/base/export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::base {

// The file name of the shared object or program that contains `address` (dladdr; a program
// uses /proc/self/exe): full path, and the application name (file name without extension).
ZBASE_API std::string moduleFilePath(const void* address);
ZBASE_API std::string moduleAppName(const void* address);

}  // namespace zendrik::base

// Starting a program: posix_spawn of the resolved path (no PATH search, no shell), argv exactly
// as given, environment and current folder inherited, descriptors other than the standard
// streams closed, signal dispositions and mask reset. _P_NOWAIT returns the child's pid,
// _P_WAIT its exit code; -1 with errno and the last error set on failure (a missing file
// ERROR_FILE_NOT_FOUND, a missing folder ERROR_PATH_NOT_FOUND, a file that is no program
// ERROR_BAD_EXE_FORMAT, one that may not be run or a folder ERROR_ACCESS_DENIED).
// Children started with _P_NOWAIT are reaped when they end (see the README), and only they.
constexpr int _P_WAIT = 0;
constexpr int _P_NOWAIT = 1;
extern "C" ZBASE_API std::intptr_t _spawnl(int mode, const char* path, const char* arg0, ...);

namespace zendrik::base {
enum class SpawnMode { Wait, NoWait };
ZBASE_API std::intptr_t spawnProcess(SpawnMode mode, std::string_view windowsPath, const std::vector<std::string>& arguments);
// Reaps every finished child that spawnProcess started; harmless to call at any time (the
// message loop may call it when idle). Returns how many of them are still running.
ZBASE_API std::size_t reapFinishedChildren();
}  // namespace zendrik::base
