// Opens the parameter dialog, a script box and the traffic monitor on the headless desktop at
// the scale its environment sets (ZENDRIK_SCALE), saves each window's picture to the folder
// named by its argument and prints "name client-width client-height" per window.
#include "monitor_attach.h"
#include "monitor_messages.h"
#include "monitor_wnd.h"
#include "msgbox_dlg.h"
#include "parameter_dlg.h"

#include "dialog_driver.h"

#include <cstdio>
#include <string>
#include <thread>

using namespace dialogtest;

namespace {

std::string g_folder;

void report(HWND window, const char* name)
{
    RECT client{};
    GetClientRect(window, &client);
    std::printf("%s %d %d\n", name, static_cast<int>(client.right), static_cast<int>(client.bottom));
    zendrik::window::savePng(zendrik::window::windowPicture(window), g_folder + "/" + name + ".png");
}

BOOL CALLBACK notPending(HWND child, LPARAM pending)
{
    if (GetUpdateRect(child, nullptr, FALSE))
        *reinterpret_cast<bool*>(pending) = true;
    return TRUE;
}

// A window painted on another thread is pictured once none of its windows waits for a paint
// and its thread is back in its message loop: a message sent to it is served only there, after
// the paint under way.
void waitUntilPainted(HWND window)
{
    waitUntil([&] {
        bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
        EnumChildWindows(window, notPending, reinterpret_cast<LPARAM>(&pending));
        return !pending;
    });
    SendMessageA(window, WM_NULL, 0, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    g_folder = argv[1];
    CParameterDlg dialog(nullptr);
    std::thread user([] {
        HWND modal = waitForWindow("Data transfer");
        if (!modal)
            return;
        waitUntilPainted(modal);
        report(modal, "parameter_dialog");
        click(modal, IDCANCEL);
    });
    dialog.DoModal();
    user.join();

    CMsgBoxDlg box;
    if (!box.Open("Message", "Cancel", "Box"))
        return 1;
    pump();
    report(box.GetSafeHwnd(), "message_box");
    box.DestroyWindow();

    CMonitorWnd monitor;
    zendrik::ui::MonitorOptions options;
    options.x = 10;
    options.y = 10;
    if (!zendrik::ui::CreateMonitorWindow(monitor, options))
        return 1;
    for (char c : std::string("AT+CSQ\r\n"))
        SendMessageA(monitor.GetSafeHwnd(), g_sendCharMsg, static_cast<WPARAM>(static_cast<BYTE>(c)), 0);
    for (char c : std::string("+CSQ: 21,0\r\nOK\r\n"))
        SendMessageA(monitor.GetSafeHwnd(), g_receiveCharMsg, static_cast<WPARAM>(static_cast<BYTE>(c)), 0);
    pump();
    report(monitor.GetSafeHwnd(), "traffic_monitor");
    monitor.DestroyWindow();
    return 0;
}
