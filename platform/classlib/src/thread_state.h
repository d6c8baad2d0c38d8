// The class library's per-thread state of this module.
#pragma once

class CWinThread;

namespace zendrik::classlib {

// The thread object that runs on the calling thread (the application object on the thread
// that ran AfxWinInit), or null.
CWinThread* currentThread();
void setCurrentThread(CWinThread* thread);

}  // namespace zendrik::classlib
