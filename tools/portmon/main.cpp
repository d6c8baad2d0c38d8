// zendrik-portmon: a port monitor for users (see README.md). Opens one or more serial ports
// with the parameters that the library stored, shows each port's traffic in its monitor
// window and all of it as one timeline on standard output (and in a log), sends what comes on
// standard input to the first port, and follows a device that is unplugged and comes back.
//
// Exit status: 0, 1 when a port cannot be opened or a file cannot be written, 2 for a wrong
// command line.
#include "monitor_messages.h"
#include "options.h"
#include "port_watch.h"
#include "session_output.h"

#include "command_line.h"

#include "classlib/cwinapp.h"
#include "classlib/module.h"
#include "error_text.h"
#include "platform/window/headless_desktop.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Start-up in the library's order: registered messages, then the application object.
UINT g_sendCharMsg = RegisterWindowMessageA(kSendCharMessageName);
UINT g_receiveCharMsg = RegisterWindowMessageA(kReceiveCharMessageName);

using namespace zendrik::portmon;

namespace {

volatile std::sig_atomic_t g_stop = 0;
int g_argc = 0;
char** g_argv = nullptr;

void onSignal(int) { g_stop = 1; }

// How often the ports are looked at while nothing else happens: the resolution of the times.
constexpr int kLookMs = 5;
// Windows of several ports are set apart so that none hides another.
constexpr int kWindowOffset = 40;

// Serves this thread's messages: painting and input of the monitor windows.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The monitor's picture waits for the pending paint, briefly.
bool savePicture(HWND frame, const std::string& path)
{
    HWND view = GetWindow(frame, GW_CHILD);
    for (int i = 0; i < 100; ++i) {
        pump();
        RECT update {};
        if (!GetUpdateRect(view, &update, FALSE) && !GetUpdateRect(frame, &update, FALSE))
            break;
        Sleep(10);
    }
    return zendrik::window::savePng(zendrik::window::windowPicture(frame), path);
}

class CPortMonitorApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        m_exitCode = run();
        return FALSE;  // no message loop of its own: run() has its own
    }

private:
    int run()
    {
        std::string error;
        const auto options = parseOptions(std::vector<std::string>(g_argv + 1, g_argv + g_argc), error);
        if (!options)
            return zendrik::tools::usageError({"zendrik-portmon", kUsage}, error);
        if (options->help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options->headless)
            setenv("ZENDRIK_DESKTOP", "headless", 1);
        // The parameters the library stored, not a profile of this program's own.
        m_pszProfileName = "zendrik.ini";
        PortSettings settings;
        LoadPortSettings(settings);
        std::vector<int> numbers = options->ports;
        if (numbers.empty())
            numbers.push_back(settings.port + 1);  // as the library opens it: a bad index fails

        std::vector<std::unique_ptr<PortWatch>> ports;
        std::string names;
        for (int number : numbers) {
            auto port = std::make_unique<PortWatch>(number, settings);
            if (!port->open()) {
                const std::string detail = zendrik::base::lastErrorDetail();
                std::fprintf(stderr, "zendrik-portmon: cannot open %s: %s\n", port->name().c_str(),
                             detail.empty() ? zendrik::tools::lastErrorText().c_str() : detail.c_str());
                return 1;
            }
            names += (names.empty() ? "" : " ") + port->name();
            ports.push_back(std::move(port));
        }

        SessionOutput output(options->timeStyle, options->monitor.hexMode ? ByteStyle::Hex : ByteStyle::Text);
        if ((!options->logFile.empty() && !output.openLog(options->logFile, names, error))
            || (!options->recordFile.empty() && !output.openRecord(options->recordFile, names, error))) {
            std::fprintf(stderr, "zendrik-portmon: %s\n", error.c_str());
            return 1;
        }

        for (std::size_t i = 0; i < ports.size(); ++i) {
            zendrik::ui::MonitorOptions monitor = options->monitor;
            monitor.caption = ports[i]->name() + " traffic";
            if (i > 0 && monitor.x == CW_USEDEFAULT) {
                monitor.x = monitor.y = kWindowOffset * static_cast<int>(i);
            }
            // Without a desktop the class library says so once ("no display is available");
            // the timeline goes on.
            ports[i]->showWindow(monitor);
        }
        for (const auto& port : ports)
            output.note(port->name(), "monitoring " + port->devicePath());

        loop(ports, output, *options);
        output.finish();

        int result = output.failed() ? 1 : 0;
        if (!options->png.empty()) {
            const HWND frame = ports.front()->frame();
            if (!frame || !IsWindow(frame) || !savePicture(frame, options->png)) {
                std::fprintf(stderr, "zendrik-portmon: cannot write the picture %s\n", options->png.c_str());
                result = 1;
            }
        }
        return result;
    }

    void watch(PortWatch& port, SessionOutput& output)
    {
        if (port.present()) {
            const std::string bytes = port.read();
            if (!bytes.empty())
                output.traffic(port.name(), Direction::Received, bytes);
            if (port.removed())
                output.note(port.name(), "device removed; waiting for " + port.devicePath() + " to come back");
        } else if (port.tryReturn()) {
            output.note(port.name(), "device back: " + port.devicePath());
        }
    }

    // A terminal ends a typed line with LF, whatever the device expects.
    static std::string withLineEnds(std::string_view input, const std::string& lineEnd)
    {
        if (lineEnd.empty())
            return std::string(input);
        std::string text;
        for (const char c : input) {
            if (c == '\n')
                text += lineEnd;
            else
                text += c;
        }
        return text;
    }

    void send(PortWatch& port, SessionOutput& output, std::string_view input, const std::string& lineEnd)
    {
        const std::string text = withLineEnds(input, lineEnd);
        if (port.write(text))
            output.traffic(port.name(), Direction::Sent, text);
        else
            output.note(port.name(), "not sent, the device is away: " + zendrik::tools::quoteBytes(text));
    }

    void loop(std::vector<std::unique_ptr<PortWatch>>& ports, SessionOutput& output, const Options& options)
    {
        bool inputOpen = true;
        auto inputEnded = std::chrono::steady_clock::now();
        while (!g_stop) {
            pump();
            for (const auto& port : ports) {
                if (port->windowClosed())
                    return;  // the user closed a monitor window
            }
            for (const auto& port : ports)
                watch(*port, output);
            if (!inputOpen) {
                if (std::chrono::steady_clock::now() - inputEnded >= std::chrono::milliseconds(options.lingerMs))
                    return;
                Sleep(kLookMs);
                continue;
            }
            pollfd input { STDIN_FILENO, POLLIN, 0 };
            if (poll(&input, 1, kLookMs) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                const std::string_view input(buffer, static_cast<std::size_t>(got));
                send(*ports.front(), output, input, options.lineEnd);
            } else if (got == 0 || errno != EINTR) {
                inputOpen = false;
                inputEnded = std::chrono::steady_clock::now();
            }
        }
    }
};

CPortMonitorApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status = zendrik::tools::handleStandardOptions({"zendrik-portmon", kUsage}, argc, argv))
        return *status;
    std::signal(SIGINT, &onSignal);
    std::signal(SIGTERM, &onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    g_argc = argc;
    g_argv = argv;
    return AfxWinMain(argc, argv);
}
