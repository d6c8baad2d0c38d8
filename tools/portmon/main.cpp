// zendrik-portmon: a port monitor for users (see README.md). Opens one or more serial ports
// with the parameters that the library stored or those of the command line, shows each port's
// traffic in its monitor window and all of it as one timeline on standard output (and in a
// log), sends what comes on standard input to the first port, and follows a device that is
// unplugged and comes back. As a relay it passes another program's traffic between a
// pseudo-terminal and the port instead of reading standard input.
//
// Exit status: 0, 1 when a port cannot be opened or a file cannot be written, 2 for a wrong
// command line.
#include "monitor_messages.h"
#include "options.h"
#include "port_relay.h"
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
#include <filesystem>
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

// The stored parameters with what the command line says for this run.
PortSettings settingsFor(const PortChoice& choice, const Options& options, PortSettings settings)
{
    if (options.rate)
        settings.baudRate = *options.rate;
    if (options.handshake)
        settings.handshake = *options.handshake;
    if (choice.framing) {
        settings.byteSize = choice.framing->byteSize;
        settings.parity = choice.framing->parity;
        settings.stopBits = choice.framing->stopBits;
    }
    return settings;
}

std::string readLinkTarget(const std::string& link)
{
    std::error_code error;
    return std::filesystem::read_symlink(link, error).string();
}

// Why the device refused a line: the detail names the port and the settings.
std::string refusal()
{
    const std::string detail = zendrik::base::lastErrorDetail();
    return detail.empty() ? zendrik::tools::lastErrorText() : detail;
}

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
        std::vector<PortChoice> choices = options->ports;
        if (choices.empty()) {
            const int stored = settings.port + 1;  // as the library opens it: a bad index fails
            choices.push_back(PortChoice { PortName { PortName::Kind::Com, stored, {} }, stored, std::nullopt, {} });
        }

        std::vector<std::unique_ptr<PortWatch>> ports;
        std::string names;
        for (PortChoice& choice : choices) {
            if (choice.name.kind == PortName::Kind::Device)
                choice.name.device = std::filesystem::absolute(choice.name.device).lexically_normal().string();
            auto port = std::make_unique<PortWatch>(choice, settingsFor(choice, *options, settings));
            if (!port->open()) {
                // A stored index outside 0..3 names no device: the library's words say why.
                const bool noPort = choice.slot < 1 || choice.slot > 4;
                const std::string detail = zendrik::base::lastErrorDetail();
                const std::string why = !noPort ? zendrik::tools::openFailureText(port->name(), port->devicePath())
                    : port->name() + ": " + (detail.empty() ? zendrik::tools::lastErrorText() : detail);
                std::fprintf(stderr, "zendrik-portmon: cannot open %s\n", why.c_str());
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
        for (const auto& port : ports) {
            output.note(port->name(), "monitoring " + port->devicePath());
            output.note(port->name(), "line " + port->lineText());
        }

        if (options->relay) {
            std::vector<std::unique_ptr<PortRelay>> relays;
            for (std::size_t i = 0; i < ports.size(); ++i) {
                auto relay = PortRelay::open(*ports[i], choices[i].link, error);
                if (!relay) {
                    std::fprintf(stderr, "zendrik-portmon: %s\n", error.c_str());
                    return 1;
                }
                relays.push_back(std::move(relay));
            }
            // Said once every link is in place, so a program may open it when it reads this.
            for (const auto& relay : relays) {
                output.note(relay->port().name(), "relaying to " + relay->link() + " (" + readLinkTarget(relay->link())
                                + ")");
            }
            relayLoop(relays, output);
        } else {
            loop(ports, output, *options);
        }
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

    // What the port received since the last look.
    std::string watch(PortWatch& port, SessionOutput& output)
    {
        std::string bytes;
        if (port.present()) {
            bytes = port.read();
            if (!bytes.empty())
                output.traffic(port.name(), Direction::Received, bytes);
            if (port.removed())
                output.note(port.name(), "device removed; waiting for " + port.devicePath() + " to come back");
        } else if (port.tryReturn()) {
            output.note(port.name(), "device back: " + port.devicePath());
        }
        return bytes;
    }

    // One look at a relay: the program's line settings first (bytes it wrote after changing
    // them are meant for the new line), then its bytes to the port, then the port's to it.
    // true when bytes moved: more may be on the way, so the next look comes at once.
    bool relayStep(PortRelay& relay, SessionOutput& output)
    {
        PortWatch& port = relay.port();
        if (const auto line = relay.lineChange()) {
            if (port.applyLine(*line))
                output.note(port.name(), "line " + port.lineText() + ", set on " + relay.link());
            else
                output.note(port.name(), "line not changed, the port refused it: " + refusal());
        }
        const std::string fromProgram = relay.fromProgram();
        if (!fromProgram.empty())
            send(port, output, fromProgram, {});
        const std::string toProgram = watch(port, output);
        if (const std::size_t dropped = relay.toProgram(toProgram)) {
            output.note(port.name(), std::to_string(dropped) + " bytes dropped: the program on " + relay.link()
                            + " does not read");
        }
        return !fromProgram.empty() || !toProgram.empty();
    }

    void relayLoop(std::vector<std::unique_ptr<PortRelay>>& relays, SessionOutput& output)
    {
        std::vector<pollfd> waits(relays.size());
        bool moved = false;
        while (!g_stop) {
            pump();
            for (const auto& relay : relays) {
                if (relay->port().windowClosed())
                    return;
            }
            for (std::size_t i = 0; i < relays.size(); ++i) {
                const short events = POLLIN | (relays[i]->hasPending() ? POLLOUT : 0);
                waits[i] = pollfd { relays[i]->controller(), events, 0 };
            }
            // The real ports cannot be waited for: the wait is also the look's interval.
            poll(waits.data(), waits.size(), moved ? 0 : kLookMs);
            moved = false;
            for (const auto& relay : relays)
                moved = relayStep(*relay, output) || moved;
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
