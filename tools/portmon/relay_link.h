// Where a relay publishes its pseudo-terminal: a symbolic link of the user's choice to the
// device side, taken back at the end. While a relay lives it holds a claim on the path (an
// abstract local socket named after it), so a link left by a relay that was killed can be
// told from one in use and replaced, while any other file at the path is never touched.
#pragma once

#include <string>

namespace zendrik::portmon {

class RelayLink {
public:
    RelayLink() = default;
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    // Makes `path` a link to `device`. false and a message in `error` when the path is taken
    // by a running relay or by anything but a stale relay link (a link into /dev/pts).
    bool publish(const std::string& path, const std::string& device, std::string& error);
    // Removes the link while it still points at the device; the claim goes with it.
    void withdraw();

private:
    std::string m_path;
    std::string m_device;
    int m_claim = -1;
};

}  // namespace zendrik::portmon
