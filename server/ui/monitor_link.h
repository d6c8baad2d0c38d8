// Between a monitor window and its channel: the window's side of a detach. Private to the
// monitor's files.
#pragma once

class CMonitorWnd;
class CSerialPort;

namespace zendrik::ui {

// Called by a monitor window that is being destroyed while attached to `channel`. The detach
// runs on the channel's thread (the channel is that thread's alone): a sent message that the
// thread serves at its next echo, message pump or close, while this thread waits.
void handOffDetach(CSerialPort& channel, CMonitorWnd& window);

// On the channel's thread: when `window` is still the channel's monitor window, the channel
// forgets it and its message ids, and gives the monitor object back to the monitor's own
// thread, which deletes it when its loop has ended. Does nothing otherwise (the channel has
// already let go of that monitor).
void releaseMonitorOf(CSerialPort& channel, CMonitorWnd& window);

}  // namespace zendrik::ui
