// The virtual device at the other end of the cable: zendrik-vdevice in echo mode, started as a
// child process that maps a COM port to its pseudo-terminal in the current configuration.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace zendrik::exchange {

class EchoDevice {
public:
    // Starts `program` with `--mode echo --map <port>` and waits until it names its device.
    // Null with a message in `error` when that fails.
    static std::unique_ptr<EchoDevice> start(const std::string& program, const std::string& port, std::string& error);
    // Stops the device (SIGTERM) and waits for it.
    ~EchoDevice();
    EchoDevice(const EchoDevice&) = delete;
    EchoDevice& operator=(const EchoDevice&) = delete;

    const std::string& devicePath() const { return m_devicePath; }

private:
    EchoDevice(pid_t pid, int output) : m_pid(pid), m_output(output) {}
    bool readDevicePath(std::string& error);

    pid_t m_pid;
    int m_output;  // the child's standard output
    std::string m_devicePath;
};

}  // namespace zendrik::exchange
