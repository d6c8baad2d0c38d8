// Shared helpers for the project's tests: real temporary folders, a private configuration
// home, pseudo-terminal pairs and descriptor counting.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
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

}  // namespace testsupport
