// Why a port did not open, in words a script author can act on: the last error's detail.
#pragma once

#include <string>
#include <string_view>

namespace zendrik::comm {

struct OpenFailureFacts {
    std::string port;           // "COM1"; "" for a device opened by its path or named by the program
    std::string path;           // the device it opened
    bool mapped = false;        // the path came from ports.ini, not the default
    int osError = 0;            // errno of the step that failed
    bool busy = false;          // another holder's lock or exclusive mode
    std::string group;          // the device's group (for a refused permission), or ""
    std::string holder;         // "process 1234 (minicom)", or ""
    // Whether the group may read and write the device: if not, joining it would not help.
    bool groupMayOpen = true;
    unsigned mode = 0;          // the device's permission bits, with its owner's name
    std::string owner;
};

// The detail text; pure, so its wording is tested without devices.
std::string describeOpenFailure(const OpenFailureFacts& facts);

// The facts the system can add: the device's group and, for a busy port, who holds it
// (from /proc/locks, else from the descriptors /proc shows).
void completeOpenFailureFacts(OpenFailureFacts& facts);

}  // namespace zendrik::comm
