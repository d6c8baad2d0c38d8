// A lab network of the test's own: two network namespaces joined by a veth pair, the "host"
// side for a server and the "client" side, which the calling thread enters for the lab's
// lifetime. A partition drops all the host's traffic with an nftables table. Every name is
// unique to the process; the destructor removes the namespaces (with their link, addresses and
// tables) and returns the thread to where it was, also when the test failed.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class NetLab {
public:
    NetLab();
    ~NetLab();
    NetLab(const NetLab&) = delete;
    NetLab& operator=(const NetLab&) = delete;

    // Why the lab could not be built (not root, no ip or nft); empty when it stands.
    const std::string& problem() const { return m_problem; }

    const std::string& hostNamespace() const { return m_host; }
    std::string hostAddress() const { return "10.77.0.2"; }

    // Runs a command inside the host's (or the client's) namespace; true when it succeeded.
    bool inHost(const std::vector<std::string>& command) const;
    bool inClient(const std::vector<std::string>& command) const;
    // The host vanishes from the network (every packet dropped both ways), and comes back.
    bool partition() const;
    bool heal() const;

private:
    bool run(const std::vector<std::string>& command);

    std::string m_host;
    std::string m_client;
    int m_home = -1;  // the thread's own namespace
    bool m_entered = false;
    std::string m_problem;
};

}  // namespace testsupport
