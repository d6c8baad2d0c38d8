#include "port_watch.h"

#include "stable_device.h"

#include <sys/stat.h>

extern UINT g_sendCharMsg;
extern UINT g_receiveCharMsg;

namespace zendrik::portmon {

namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(100);

}  // namespace

PortWatch::PortWatch(const PortChoice& choice, const PortSettings& settings)
    : m_number(choice.slot), m_name(displayName(choice)),
      m_given(choice.name.kind == PortName::Kind::Com ? std::string() : choice.name.device), m_settings(settings)
{
    m_settings.port = m_number - 1;
}

PortWatch::~PortWatch()
{
    m_channel.Close();
    if (m_frame && IsWindow(m_frame)) {
        m_window->ForgetChannel();
        m_window->DestroyWindow();
    }
}

bool PortWatch::open()
{
    // A USB adapter may come back as another ttyUSBn: follow it by its by-id name. A device
    // named on the command line is opened through the same process-local override.
    const std::string mapped = m_given.empty() ? comm::portDevicePath(m_number) : m_given;
    m_devicePath = stableDeviceName(mapped);
    if ((!m_given.empty() || m_devicePath != mapped) && !comm::overridePortDevice(m_number, m_devicePath))
        return false;
    return m_channel.Open(m_settings) != FALSE;
}

RelayedLine PortWatch::line() const
{
    return RelayedLine { m_settings.baudRate, m_settings.byteSize, m_settings.stopBits, m_settings.handshake };
}

bool PortWatch::applyLine(const RelayedLine& line)
{
    PortSettings settings = m_settings;
    settings.baudRate = line.rate;
    settings.stopBits = line.stopBits;
    settings.handshake = line.handshake;
    if (present()) {
        // The channel derives the whole block from its record, as at an open.
        const PortSettings before = m_channel.m_settings;
        m_channel.m_settings = settings;
        if (!m_channel.Configure()) {
            m_channel.m_settings = before;
            return false;
        }
    }
    m_settings = settings;
    return true;
}

std::string PortWatch::lineText() const
{
    const Framing framing { m_settings.byteSize, m_settings.parity, m_settings.stopBits };
    return std::to_string(m_settings.baudRate) + " bit/s " + framingText(framing) + ", flow "
        + flowText(m_settings.handshake);
}

bool PortWatch::showWindow(const zendrik::ui::MonitorOptions& options)
{
    m_caption = options.caption;
    m_window = std::make_unique<CMonitorWnd>();
    if (!zendrik::ui::CreateMonitorWindow(*m_window, options)) {
        m_window.reset();
        return false;
    }
    m_frame = m_window->GetSafeHwnd();
    attachWindow();
    return true;
}

// The channel echoes every byte to the window on this thread, as a monitor on its own
// thread would get it; no monitor object, so closing the channel leaves the window alone.
void PortWatch::attachWindow()
{
    if (!m_window || !IsWindow(m_frame) || !present())
        return;
    m_channel.AttachMonitor(nullptr, m_window.get(), g_receiveCharMsg, g_sendCharMsg);
    m_window->m_pChannel = &m_channel;
}

void PortWatch::setCaption(const std::string& suffix)
{
    if (m_frame && IsWindow(m_frame))
        SetWindowTextA(m_frame, (m_caption + suffix).c_str());
}

std::string PortWatch::read()
{
    if (!present())
        return {};
    char buffer[1023];
    const int got = m_channel.Read(buffer, sizeof buffer);
    if (got > 0)
        return std::string(buffer, static_cast<std::size_t>(got));
    // Read says 0 both when nothing is queued and when the device cannot report its queue.
    DWORD errors = 0;
    COMSTAT status {};
    if (!ClearCommError(m_channel.m_hPort, &errors, &status)) {
        m_channel.Close();
        m_justRemoved = true;
        m_lastLook = std::chrono::steady_clock::now();
        setCaption(" (device removed)");
    }
    return {};
}

bool PortWatch::removed()
{
    return std::exchange(m_justRemoved, false);
}

bool PortWatch::write(std::string_view bytes)
{
    return present() && m_channel.Write(bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool PortWatch::tryReturn()
{
    if (present())
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastLook < kLookInterval)
        return false;
    m_lastLook = now;
    // A device node that is not there yet is not worth an open; a network port has no node.
    struct stat info {};
    const bool isNode = !m_devicePath.empty() && m_devicePath.front() == '/';
    if ((isNode && stat(m_devicePath.c_str(), &info) != 0) || !m_channel.Open(m_settings))
        return false;
    attachWindow();
    setCaption("");
    return true;
}

}  // namespace zendrik::portmon
