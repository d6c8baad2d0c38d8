// A process whose window trace a test reads (ZENDRIK_TRACE is read once, at load).
//   trace_child desktop   chooses the desktop and prints which it got
//   trace_child modal     runs two modal dialogs: one ended with 42, one ended by WM_QUIT 3
//   trace_child scale     prints the dpi and the caption height it draws with
#include "platform/dialog.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>

namespace {

INT_PTR CALLBACK endAtOnce(HWND dialog, UINT message, WPARAM, LPARAM how)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    if (how == 0)
        EndDialog(dialog, 42);
    else
        PostQuitMessage(3);
    return TRUE;
}

int modal()
{
    const DLGTEMPLATE dialog { WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 100, 50, "Traced", "MS Sans Serif", 8, {} };
    const INT_PTR ended = DialogBoxIndirectParamA(nullptr, &dialog, nullptr, endAtOnce, 0);
    const INT_PTR quit = DialogBoxIndirectParamA(nullptr, &dialog, nullptr, endAtOnce, 1);
    std::printf("%ld %ld\n", static_cast<long>(ended), static_cast<long>(quit));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "modal") == 0)
        return modal();
    if (argc == 2 && std::strcmp(argv[1], "scale") == 0) {
        std::printf("%d %d\n", GetDeviceCaps(nullptr, LOGPIXELSY), GetSystemMetrics(SM_CYCAPTION));
        return 0;
    }
    static const char* const names[] = { "none", "headless", "x11" };
    std::printf("%s\n", names[static_cast<int>(zendrik::window::desktopKind())]);
    return 0;
}
