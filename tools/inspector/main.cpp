// zendrik-inspect: looks into a running process that was started with ZENDRIK_INSPECT.
//
//   zendrik-inspect SOCKET list
//   zendrik-inspect SOCKET click HWND
//   zendrik-inspect SOCKET key HWND VIRTUAL-KEY
//   zendrik-inspect SOCKET text HWND TEXT
//   zendrik-inspect SOCKET png HWND FILE
#include "command_line.h"
#include "inspector_client.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const zendrik::tools::Program kProgram = {
    "zendrik-inspect",
    "usage: zendrik-inspect SOCKET list | click HWND | key HWND VK | text HWND TEXT | png HWND FILE\n"
    "\n"
    "Looks into a running process that was started with ZENDRIK_INSPECT=SOCKET.\n"
    "\n"
    "  list              its windows and controls, one line each\n"
    "  click HWND        a left click in the middle of a window\n"
    "  key HWND VK       a key press and release (virtual-key code)\n"
    "  text HWND TEXT    types the text into a window\n"
    "  png HWND FILE     saves the window's picture as a PNG file\n"
    "  --help            show this text\n"
    "  --version         show the version\n"};

int usage()
{
    return zendrik::tools::usageError(kProgram, "wrong command line");
}

void print(const zendrik::inspect::Element& e)
{
    std::printf("%s%s %s id=%d %s %s%s%s rect=%d,%d,%d,%d", e.kind == "control" ? "  " : "", e.hwnd.c_str(),
                e.className.c_str(), e.id, zendrik::inspect::quote(e.text).c_str(), e.visible ? "visible" : "hidden",
                e.enabled ? "" : " disabled", e.checked ? " checked" : "", e.left, e.top, e.right, e.bottom);
    if (e.className == "LISTBOX") {
        std::printf(" selection=%d", e.selection);
        for (const std::string& item : e.items)
            std::printf(" %s", zendrik::inspect::quote(item).c_str());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status = zendrik::tools::handleStandardOptions(kProgram, argc, argv))
        return *status;
    if (argc < 3)
        return usage();
    const std::string socket = argv[1];
    const std::string verb = argv[2];
    if (verb == "list" && argc == 3) {
        std::vector<zendrik::inspect::Window> windows;
        if (!zendrik::inspect::listWindows(socket, windows)) {
            std::fputs("zendrik-inspect: no answer\n", stderr);
            return 1;
        }
        for (const auto& w : windows) {
            print(w.window);
            for (const auto& c : w.controls)
                print(c);
        }
        return 0;
    }
    bool done = false;
    if (verb == "click" && argc == 4)
        done = zendrik::inspect::click(socket, argv[3]);
    else if (verb == "key" && argc == 5)
        done = zendrik::inspect::pressKey(socket, argv[3], static_cast<int>(std::strtol(argv[4], nullptr, 0)));
    else if (verb == "text" && argc == 5)
        done = zendrik::inspect::typeText(socket, argv[3], argv[4]);
    else if (verb == "png" && argc == 5)
        done = zendrik::inspect::savePicture(socket, argv[3], argv[4]);
    else
        return usage();
    if (!done)
        std::fputs("zendrik-inspect: request failed\n", stderr);
    return done ? 0 : 1;
}
