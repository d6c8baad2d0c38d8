/*
 * Makes a raw pseudo-terminal pair in order: open the controller, grant and unlock its device,
 * open that device, set the line raw. Descriptors go into the object as soon as they are obtained,
 * so an early return lets the destructor close whatever was opened by then.
 */
#include "pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zendrik::tools {

namespace {

// Reads errno, so it must run right after the failed call, before the destructor's close can
// change it.
std::string failure(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::open(std::string& error)
{
    std::unique_ptr<PseudoTerminal> pty(new PseudoTerminal);
    pty->m_controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (pty->m_controller < 0) {
        error = failure("cannot open a pseudo-terminal");
        return nullptr;
    }
    char name[128] = {};
    if (grantpt(pty->m_controller) != 0 || unlockpt(pty->m_controller) != 0
        || ptsname_r(pty->m_controller, name, sizeof name) != 0) {
        error = failure("cannot unlock the pseudo-terminal");
        return nullptr;
    }
    pty->m_devicePath = name;
    pty->m_deviceHold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty->m_deviceHold < 0) {
        error = failure("cannot open the device side");
        return nullptr;
    }
    // One termios serves both sides: raw, so no byte is echoed, translated or taken as a signal.
    termios line {};
    if (tcgetattr(pty->m_deviceHold, &line) != 0) {
        error = failure("cannot read the line settings");
        return nullptr;
    }
    cfmakeraw(&line);
    // CLOCAL makes the line ignore modem control signals; CREAD lets it receive.
    line.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(pty->m_deviceHold, TCSANOW, &line) != 0) {
        error = failure("cannot make the line raw");
        return nullptr;
    }
    return pty;
}

PseudoTerminal::~PseudoTerminal()
{
    // -1 marks a descriptor that was not opened.
    if (m_deviceHold >= 0)
        ::close(m_deviceHold);
    if (m_controller >= 0)
        ::close(m_controller);
}

}  // namespace zendrik::tools
