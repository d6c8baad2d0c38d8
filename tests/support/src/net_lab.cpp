/*
 * Builds a two-ended network with the ip program and moves the calling thread into the client end.
 * The constructor records the first failure in m_problem and leaves the rest undone, and the
 * destructor undoes whatever was reached. Commands for either end go through "ip netns exec", so
 * they don't depend on the namespace the caller is in. partition and heal add and delete one
 * nftables table in the host namespace.
 */
#include "net_lab.h"

#include "test_support.h"

#include <atomic>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kIp = "/usr/sbin/ip";
constexpr const char* kNft = "/usr/sbin/nft";
constexpr const char* kTable = "zendrik_partition";

std::atomic<int> g_labs { 0 };

}  // namespace

NetLab::NetLab()
{
    if (geteuid() != 0 || access(kIp, X_OK) != 0 || access(kNft, X_OK) != 0) {
        m_problem = "needs root, ip (iproute2) and nft (nftables): scripts/install-deps.sh installs them";
        return;
    }
    // The process id separates test programs and the counter separates labs within one. The tag
    // stays short because Linux limits interface names to 15 characters: "zl1234567-0a" takes 12.
    const std::string tag = "zl" + std::to_string(getpid()) + "-" + std::to_string(g_labs++);
    m_host = tag + "h";
    m_client = tag + "c";
    const std::string hostLink = tag + "a";
    const std::string clientLink = tag + "b";
    const bool built = run({ "netns", "add", m_host }) && run({ "netns", "add", m_client })
        && run({ "link", "add", hostLink, "netns", m_host, "type", "veth", "peer", "name", clientLink, "netns",
                 m_client })
        && run({ "-n", m_host, "addr", "add", hostAddress() + "/30", "dev", hostLink })
        && run({ "-n", m_client, "addr", "add", "10.77.0.1/30", "dev", clientLink })
        && run({ "-n", m_host, "link", "set", hostLink, "up" }) && run({ "-n", m_client, "link", "set", clientLink, "up" })
        && run({ "-n", m_host, "link", "set", "lo", "up" });
    if (!built)
        return;
    // A network namespace belongs to a thread, hence thread-self. This must be opened before
    // setns, as afterwards it would name the client namespace.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int client = ::open(("/run/netns/" + m_client).c_str(), O_RDONLY | O_CLOEXEC);
    m_entered = m_home >= 0 && client >= 0 && setns(client, CLONE_NEWNET) == 0;
    if (client >= 0)
        ::close(client);
    if (!m_entered)
        m_problem = "cannot enter the client namespace";
}

NetLab::~NetLab()
{
    // setns moves only the calling thread, so the lab must be destroyed on the thread that built
    // it.
    if (m_entered)
        setns(m_home, CLONE_NEWNET);
    if (m_home >= 0)
        ::close(m_home);
    // Their veth pair, addresses and tables go with the namespaces.
    for (const auto& name : { m_client, m_host }) {
        // Names are empty when the constructor stopped at its first check. After a partial build a
        // namespace may not exist; the failed delete is ignored.
        if (!name.empty())
            runProgram(kIp, { "netns", "del", name });
    }
}

bool NetLab::run(const std::vector<std::string>& command)
{
    const auto result = runProgram(kIp, command);
    if (result.status != 0 && m_problem.empty())
        m_problem = "ip failed: " + result.err;
    return result.status == 0;
}

bool NetLab::inHost(const std::vector<std::string>& command) const
{
    std::vector<std::string> arguments { "netns", "exec", m_host };
    arguments.insert(arguments.end(), command.begin(), command.end());
    return runProgram(kIp, arguments).status == 0;
}

bool NetLab::inClient(const std::vector<std::string>& command) const
{
    std::vector<std::string> arguments { "netns", "exec", m_client };
    arguments.insert(arguments.end(), command.begin(), command.end());
    return runProgram(kIp, arguments).status == 0;
}

bool NetLab::partition() const
{
    // The chains hold no rules, so the drop policy meets every IPv4 and IPv6 packet, the host's
    // own loopback included. No shell is involved, so the braces and semicolons need no quoting.
    const std::string table = std::string("table inet ") + kTable + " { chain in { type filter hook input priority -300; "
        "policy drop; }; chain out { type filter hook output priority -300; policy drop; }; }";
    return inHost({ kNft, table });
}

bool NetLab::heal() const
{
    return inHost({ kNft, "delete", "table", "inet", kTable });
}

}  // namespace testsupport
