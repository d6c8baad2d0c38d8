// zendrik-portmon: a port monitor for users. Opens a serial port with the parameters that the
// library stored (profile section "Zendrik" of zendrik.ini), shows every byte sent and
// received in the traffic monitor window, sends what is typed on standard input and copies
// what arrives to standard output.
//
//   zendrik-portmon [--port N] [--hex] [--crlf] [--headless] [--png FILE] [--linger MS]
//
// --port N      COM1..COM4 instead of the stored port
// --hex         bytes as hexadecimal digits
// --crlf        CR and LF shown as "CR" and "LF"
// --headless    the in-memory desktop instead of a real one (for --png)
// --png FILE    at the end, the monitor window's picture as a PNG file
// --linger MS   after the end of input, keep receiving for MS milliseconds
//
// Ends at the end of input (after --linger), when the monitor window is closed, or on
// SIGINT / SIGTERM. Exit status 0, 1 when the port cannot be opened or the picture cannot be
// written, 2 for a wrong command line.
#include "monitor_attach.h"
#include "monitor_messages.h"

#include "classlib/cwinapp.h"
#include "classlib/module.h"
#include "serial/serial_port.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Start-up in the library's order: registered messages, then the application object.
UINT g_sendCharMsg = RegisterWindowMessageA(kSendCharMessageName);
UINT g_receiveCharMsg = RegisterWindowMessageA(kReceiveCharMessageName);

namespace {

volatile std::sig_atomic_t g_stop = 0;
int g_argc = 0;
char** g_argv = nullptr;

void onSignal(int) { g_stop = 1; }

struct Options {
    int port = 0;  // 1..4; 0: the stored port
    bool headless = false;
    std::string png;
    int lingerMs = 0;
    zendrik::ui::MonitorOptions monitor;
};

bool parseNumber(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--hex") {
            options.monitor.hexMode = true;
        } else if (arg == "--crlf") {
            options.monitor.showCrLf = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--port" && hasValue) {
            if (!parseNumber(argv[++i], options.port) || options.port < 1 || options.port > 4)
                return false;
        } else if (arg == "--png" && hasValue) {
            options.png = argv[++i];
        } else if (arg == "--linger" && hasValue) {
            if (!parseNumber(argv[++i], options.lingerMs) || options.lingerMs < 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

std::string errorText(DWORD code)
{
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string result = text;
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result;
}

// Serves this thread's messages: the monitor's detach request arrives here.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void copyReceived(CSerialPort& channel)
{
    char buffer[1023];
    for (int got; (got = channel.Read(buffer, sizeof buffer)) > 0;)
        std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
    std::fflush(stdout);
}

// The monitor's thread paints when it is idle; the picture waits for that, briefly.
bool savePicture(HWND frame, const std::string& path)
{
    HWND view = GetWindow(frame, GW_CHILD);
    for (int i = 0; i < 100; ++i) {
        RECT update{};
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
        Options options;
        const char* const usage =
            "usage: zendrik-portmon [--port N] [--hex] [--crlf] [--headless] [--png FILE] [--linger MS]\n";
        if (!parse(g_argc, g_argv, options)) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (options.headless)
            setenv("ZENDRIK_DESKTOP", "headless", 1);
        // The parameters the library stored, not a profile of this program's own.
        m_pszProfileName = "zendrik.ini";
        PortSettings settings;
        LoadPortSettings(settings);
        if (options.port)
            settings.port = options.port - 1;

        CSerialPort channel;
        if (!channel.Open(settings)) {
            std::fprintf(stderr, "zendrik-portmon: cannot open COM%d: %s\n", settings.port + 1,
                         errorText(GetLastError()).c_str());
            return 1;
        }
        options.monitor.caption = "COM" + std::to_string(settings.port + 1) + " traffic";
        const HWND frame = zendrik::ui::AttachMonitor(channel, options.monitor);
        if (!frame)
            std::fputs("zendrik-portmon: no desktop, the traffic is not shown\n", stderr);

        const int status = loop(channel, frame, options);
        int result = 0;
        if (!options.png.empty()) {
            if (!frame || !IsWindow(frame) || !savePicture(frame, options.png)) {
                std::fprintf(stderr, "zendrik-portmon: cannot write the picture %s\n", options.png.c_str());
                result = 1;
            }
        }
        channel.Close();
        return status ? status : result;
    }

    int loop(CSerialPort& channel, HWND frame, const Options& options)
    {
        bool inputOpen = true;
        auto inputEnded = std::chrono::steady_clock::now();
        while (!g_stop) {
            pump();
            if (frame && !channel.m_monitorWnd)
                break;  // the user closed the monitor window
            copyReceived(channel);
            if (!inputOpen) {
                if (std::chrono::steady_clock::now() - inputEnded >= std::chrono::milliseconds(options.lingerMs))
                    break;
                Sleep(10);
                continue;
            }
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, 20) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                channel.Write(buffer, static_cast<DWORD>(got));
            } else if (got == 0 || errno != EINTR) {
                inputOpen = false;
                inputEnded = std::chrono::steady_clock::now();
            }
        }
        return 0;
    }
};

CPortMonitorApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, &onSignal);
    std::signal(SIGTERM, &onSignal);
    g_argc = argc;
    g_argv = argv;
    return AfxWinMain(argc, argv);
}
