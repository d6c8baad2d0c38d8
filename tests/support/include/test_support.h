// Shared helpers for the project's tests: real temporary folders, a private configuration
// home, pseudo-terminal pairs and descriptor counting.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A fresh folder under $TMPDIR, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to a file below the folder, creating sub-folders on the way.
    void write(const std::string& relative, const std::string& bytes) const;
    void mkdir(const std::string& relative) const;

private:
    std::string m_path;
};

// A whole file's bytes, as they are on disc; empty when it cannot be read.
std::string readFile(const std::string& path);

// Sets an environment variable for the life of the object and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// XDG_CONFIG_HOME pointed at a temporary folder, so no test touches a user's files.
class ConfigHome {
public:
    ConfigHome();
    const std::string& path() const { return m_dir.path(); }
    // ${XDG_CONFIG_HOME}/zendrik, created on demand.
    std::string zendrikDir() const;

private:
    TempDir m_dir;
    ScopedEnv m_env;
};

// A pseudo-terminal pair: the device side (a path that the code under test opens as a
// serial port) and the controller side (the test's end of the "cable"), raw on both sides.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& devicePath() const { return m_devicePath; }
    int controllerFd() const { return m_controller; }

    // Sends bytes from the controller side to the device side.
    void send(const std::string& bytes) const;
    // Reads what the device side wrote, waiting until `count` bytes came or the time is up.
    std::string receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(2)) const;
    // Reads whatever the device side wrote within a short quiet period.
    std::string drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) const;
    // The device vanishes: the controller side closes, so the device side is hung up (its
    // reads and writes fail) until its last user closes it. send/receive do nothing after.
    void hangUp();
    // Bytes the device side wrote that the controller side has not read yet.
    int unread() const;

private:
    int m_controller = -1;
    int m_keepOpen = -1;  // keeps the device side alive while the code under test closes it
    std::string m_devicePath;
};

// Waits until the device side of `pty` has `count` bytes in its input queue (FIONREAD on a
// descriptor of the device side), since written bytes arrive a moment later.
bool waitForQueued(const std::string& devicePath, int count,
                   std::chrono::milliseconds timeout = std::chrono::seconds(2));

// Number of open descriptors of this process (entries of /proc/self/fd).
int openDescriptorCount();

// The scheduler's state letter of a thread of this process (gettid()): 'S' while it sleeps in
// a wait, 'R' while it runs; 0 when there is no such thread.
char threadState(pid_t thread);

// Where tests leave files for people to look at (pictures of dialogs): $ZENDRIK_ARTIFACTS if
// set, else the folder "artifacts" of the build tree (beside bin/). Created on demand.
std::string artifactDirectory();

// Makes `path` the process's current directory for the life of the object.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& path);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::string m_old;
};

// The names in a folder in the order the directory gives them (readdir), without "." and "..".
std::vector<std::string> directoryOrder(const std::string& path);

// A program started with posix_spawn (no shell, environment inherited, standard input from
// /dev/null), its standard output and error on pipes. A child still running when the object
// goes is killed and reaped.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The next line of standard output without its LF; nullopt at its end or when time is up.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void signal(int number) const;
    // Waits for the end: the exit status, or 128 + the signal that ended it; nullopt when the
    // time is up. Output keeps being collected meanwhile, so a chatty child cannot block.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // What the child wrote and nobody has taken yet (all of it once wait() returned a status).
    std::string output() const { return m_out; }
    std::string errors() const { return m_err; }

private:
    void collect(int timeoutMs);
    pid_t m_pid = -1;
    int m_outPipe = -1;
    int m_errPipe = -1;
    std::string m_out;
    std::string m_err;
    std::optional<int> m_status;
};

struct ProgramResult {
    int status = -1;  // exit status, 128 + signal, or -1 when it did not end in time (then killed)
    std::string out;
    std::string err;
};
// Runs a program to its end.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
