// What the device publishes about itself besides its first output line: a file holding its
// path and a COM port mapped to it. Both are taken back by withdraw() (or the destructor).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zendrik::vdevice {

class Publication {
public:
    explicit Publication(std::string devicePath) : m_devicePath(std::move(devicePath)) {}
    ~Publication();
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;

    // false and a message in `error` on failure; nothing is then left behind.
    bool writePathFile(const std::string& file, std::string& error);
    bool mapPort(int number, std::string& error);

    // Removes the path file and gives the port its earlier entry back, unless someone changed
    // the entry meanwhile; what could not be undone is described in `notes`.
    void withdraw(std::vector<std::string>& notes);

private:
    std::string m_devicePath;
    std::optional<std::string> m_pathFile;
    int m_mappedPort = 0;
    std::optional<std::string> m_previousEntry;
};

}  // namespace zendrik::vdevice
