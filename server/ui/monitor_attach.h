// Creating a traffic monitor and attaching it to a serial channel, for code in the same
// module as the channel (the automation interface has no member for it).
//
// AttachMonitor starts a user-interface thread for the monitor, creates the monitor window
// (with a caption) and its view (a child with both scroll bars, vertical range 0..19 and
// horizontal range 0..79) on that thread, fills the view's colour table (code 7 for sent,
// code 8 for received bytes) and the options, and attaches it: the channel gets the window,
// the two message ids and the monitor object (which it owns from then on), the window gets
// the channel.
//
// Release, from either side:
//   - the channel detaches or closes (DetachMonitor, Close, destruction): the channel deletes
//     the monitor object on its own thread; the window is closed on the monitor's thread and
//     that thread's loop ends before the object is freed;
//   - the user closes the window: the window hands the detach to the channel's thread (a sent
//     message, served while that thread waits in its next echo, pumps messages or closes the
//     port); the channel forgets the window and gives the monitor object back to its thread,
//     which deletes it after its loop has ended.
//
// Threading: call AttachMonitor on the thread that uses the channel. The channel must not be
// used from another thread while a monitor is attached (its detach runs on that thread).
#pragma once

#include "platform/window.h"

#include <string>

class CMonitorWnd;
class CSerialPort;

namespace zendrik::ui {

struct MonitorOptions {
    std::string caption = "Port traffic";
    COLORREF sentColour = RGB(0, 0, 160);      // colour code 7; never 0xFFFFFF
    COLORREF receivedColour = RGB(176, 0, 0);  // colour code 8; never 0xFFFFFF
    bool hexMode = false;   // each byte as two hexadecimal digits and a blank
    bool showCrLf = false;  // CR and LF as the texts "CR" and "LF" (not in hexadecimal mode)
    // The window's outer rectangle on the screen.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = 640;
    int height = 400;
};

// Creates the monitor window (shown) and its view on the calling thread, with the options and
// the colour table, without attaching it: AttachMonitor's step on the monitor's thread, and
// a monitor for code that feeds the window itself. FALSE when a window cannot be created.
BOOL CreateMonitorWindow(CMonitorWnd& window, const MonitorOptions& options = {});

// Creates a monitor on a thread of its own and attaches it to `channel`, first detaching a
// monitor that the channel already has. Returns the monitor window's handle (usable for
// pictures and input; it goes invalid when the window is closed), or null when the window
// cannot be created (no desktop) or the thread cannot start: the channel then has no monitor.
HWND AttachMonitor(CSerialPort& channel, const MonitorOptions& options = {});

}  // namespace zendrik::ui
