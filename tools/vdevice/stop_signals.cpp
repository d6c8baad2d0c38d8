#include "stop_signals.h"

#include <initializer_list>

namespace zendrik::vdevice {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void recordStop(int signal)
{
    g_stopSignal = signal;
}

}  // namespace

StopSignals::StopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, &m_waitMask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction action {};
        action.sa_handler = recordStop;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        sigdelset(&m_waitMask, signal);
    }
    // A reader of our standard output that goes away must not kill the device.
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopSignals::requested() const
{
    return g_stopSignal != 0;
}

int StopSignals::signal() const
{
    return g_stopSignal;
}

}  // namespace zendrik::vdevice
