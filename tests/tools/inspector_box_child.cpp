// A process that shows a script message box and pumps, as a script does, until the box's
// Cancel is reported; then it shows the box once more and waits for a second Cancel. The
// inspector test drives it from outside. Exit 0 after both, 1 when the box cannot be opened,
// 2 when nothing happened within the time given. With --wait-only it looks at its queue only
// when a long MsgWaitForMultipleObjects says a message came, as a blocked port read does.
#include "msgbox_dlg.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

int main(int argc, char** argv)
{
    const bool waitOnly = argc > 1 && std::string_view(argv[1]) == "--wait-only";
    CMsgBoxDlg box;
    if (!box.Open("Waiting for the device", "Stop", "Inspected box"))
        return 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG msg{};
    int cancels = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // One message per round, as ControlToWindows takes it.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, waitOnly ? 30000 : 20, QS_ALLINPUT);
        }
        if (box.TakeCancelPressed()) {
            std::puts("cancelled");
            std::fflush(stdout);
            box.DestroyWindow();
            if (++cancels == 2)
                return 0;
            if (!box.Open("Once more", "Stop", "Inspected box"))
                return 1;
        }
    }
    return 2;
}
