// One port under the monitor: its channel, its monitor window (fed by the channel's own echo)
// and the watch for the device going away and coming back.
#pragma once

#include "monitor_attach.h"
#include "monitor_wnd.h"
#include "options.h"
#include "relay_line.h"
#include "serial/serial_port.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace zendrik::portmon {

class PortWatch {
public:
    // `settings`: the stored record with this run's line options; its port is the choice's slot.
    PortWatch(const PortChoice& choice, const PortSettings& settings);
    ~PortWatch();
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    const std::string& name() const { return m_name; }
    // The path the device is opened by: its /dev/serial/by-id name where it has one.
    const std::string& devicePath() const { return m_devicePath; }

    // First open. false with the last error set when the port does not open.
    bool open();
    // The line in force: "115200 bit/s 8N1, flow none".
    std::string lineText() const;
    RelayedLine line() const;
    // Changes the rate, stop bits and handshake of the open port (and of its next open).
    // false with the last error set when the device refuses them; the line stays as it was.
    bool applyLine(const RelayedLine& line);
    // Makes the monitor window on this thread; false without a desktop.
    bool showWindow(const zendrik::ui::MonitorOptions& options);
    HWND frame() const { return m_frame; }
    // The window was made and the user has closed it since.
    bool windowClosed() const { return m_frame && !IsWindow(m_frame); }

    bool present() const { return m_channel.m_isOpen != FALSE; }
    // What is queued, or nothing. A device that stops answering is closed (removed() turns
    // true once) and its window says so.
    std::string read();
    bool removed();
    // Sends and waits until the bytes left the driver; false when the device is gone.
    bool write(std::string_view bytes);
    // While the device is away: looks for it again (at most every 100 ms); true once it is
    // open again, with the window reattached.
    bool tryReturn();

private:
    void attachWindow();
    void setCaption(const std::string& suffix);

    int m_number;
    std::string m_name;
    std::string m_given;  // the device or network port the command line named, or ""
    PortSettings m_settings;
    std::string m_devicePath;
    CSerialPort m_channel;
    std::unique_ptr<CMonitorWnd> m_window;
    HWND m_frame = nullptr;
    std::string m_caption;
    bool m_justRemoved = false;
    std::chrono::steady_clock::time_point m_lastLook {};
};

}  // namespace zendrik::portmon
