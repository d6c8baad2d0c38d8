// The relay's throughput: bytes pushed through zendrik-portmon --relay (its monitor window
// painted on the headless desktop, its timeline formatted) beside a plain socat relay between
// the same kind of pseudo-terminals, in one run with the repetitions interleaved. Each
// iteration sends a block from the device to the program and one back; a relay that keeps up
// with a 921600 bit/s line carries at least 92160 bytes per second.
#include "benchmark_ratios.h"
#include "test_support.h"
#include "wait_until.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Starts a relay program as a child process on the device side of a pseudo-terminal, then times 16
// KiB blocks sent through it in both directions and compared as they arrive. The two benchmarks
// just build a command line and hand it to relayBothWays, so both relays are measured by the same
// loop. The child counts as ready once its link can be opened, which is why openLink runs before
// the timed loop. main collects the medians and prints both rates with the machine's load.
extern char** environ;

namespace {

constexpr std::size_t kBlock = 16 * 1024;
// A byte costs ten bits on the line with eight data bits, no parity and one stop bit, hence the
// division by ten.
constexpr double kLineBytesPerSecond = 921600.0 / 10.0;

// A relay program between the device side of `pty` and a link; its output goes nowhere.
class RelayProcess {
public:
    RelayProcess(const std::vector<std::string>& arguments)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With stdin and stdout on /dev/null the child cannot take terminal input or mix its
        // output into the benchmark's report; stderr stays inherited.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        // The pointers borrow the strings of `arguments`, which is enough because they are needed
        // just until posix_spawn returns.
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // posix_spawn does not search PATH, so argv[0] must be a path. It returns an error number
        // on failure, and -1 then marks that there is no child.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RelayProcess()
    {
        // The -1 of a failed start must not reach kill, where it addresses every process the
        // caller may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool alive() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// Opens the link once the relay published it.
int openLink(const std::string& link, const RelayProcess& relay)
{
    int fd = -1;
    // Retries until the link opens, and gives up early when the relay has ended, so a failed start
    // does not cost the full ten seconds; fd is then still -1.
    testsupport::waitUntil([&] {
        fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 || !relay.alive();
    }, std::chrono::seconds(10));
    if (fd >= 0) {
        // Without raw mode the terminal would echo, translate line ends and act on control bytes,
        // and the block contains all of those.
        termios line {};
        tcgetattr(fd, &line);
        cfmakeraw(&line);
        tcsetattr(fd, TCSANOW, &line);
    }
    return fd;
}

// Writes `block` to `to` while reading as much from `from`; false when it did not arrive whole.
bool pushThrough(int to, int from, const std::string& block)
{
    std::size_t sent = 0;
    std::size_t received = 0;
    char buffer[8192];
    while (received < block.size()) {
        // POLLOUT is asked for just while bytes remain; afterwards a writable descriptor would
        // wake poll at once, again and again, while the loop waits for input.
        pollfd waits[2] = { { from, POLLIN, 0 }, { to, static_cast<short>(sent < block.size() ? POLLOUT : 0), 0 } };
        if (poll(waits, 2, 5000) <= 0)
            return false;
        if (waits[1].revents & POLLOUT) {
            // Sending and receiving share one loop because a whole block written first could fill
            // the buffers on the way and stall. A short or refused write leaves the rest for the
            // next round.
            const ssize_t n = write(to, block.data() + sent, block.size() - sent);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
        }
        if (waits[0].revents & POLLIN) {
            const ssize_t n = read(from, buffer, sizeof buffer);
            if (n > 0) {
                // Surplus bytes fail here too: with 384 bytes of the block left and 500 read, the
                // compared lengths differ.
                if (block.compare(received, static_cast<std::size_t>(n), buffer, static_cast<std::size_t>(n)) != 0)
                    return false;
                received += static_cast<std::size_t>(n);
            }
        }
    }
    return true;
}

void relayBothWays(benchmark::State& state, const std::vector<std::string>& command, const std::string& link,
                   testsupport::PtyPair& device)
{
    RelayProcess relay(command);
    const int program = openLink(link, relay);
    if (program < 0) {
        state.SkipWithError("the relay did not publish its link");
        return;
    }
    // pushThrough also writes to the controller, and a blocking write there would keep it from
    // reading what comes back.
    fcntl(device.controllerFd(), F_SETFL, fcntl(device.controllerFd(), F_GETFL) | O_NONBLOCK);
    std::string block(kBlock, '\0');
    // As 7 is odd, each run of 256 bytes holds every value once, and i / 256 shifts the next run
    // by one: block[0] is 0, block[256] is 1793 mod 256 = 1. A lost run therefore shows.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7 + i / 256);  // every byte value, 0x00 and 0xFF included
    for (auto _ : state) {
        if (!pushThrough(device.controllerFd(), program, block) || !pushThrough(program, device.controllerFd(), block)) {
            state.SkipWithError("bytes were lost or changed on the way");
            break;
        }
    }
    // One iteration carries 2 * 16384 = 32768 bytes; the library turns the total into the
    // bytes_per_second counter that main reads.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * kBlock));
    close(program);
}

void BM_PortmonRelay(benchmark::State& state)
{
    testsupport::ConfigHome home;
    testsupport::TempDir dir;
    testsupport::PtyPair device;
    const std::string link = dir.file("link");
    relayBothWays(state,
                  { ZENDRIK_PORTMON, "--headless", "--relay", device.devicePath(), "-b", "921600", "--link", link },
                  link, device);
}
// Wall-clock time is needed because the relay works in another process, whose CPU time the
// benchmark would not see.
BENCHMARK(BM_PortmonRelay)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SocatRelay(benchmark::State& state)
{
    if (!std::filesystem::exists("/usr/bin/socat")) {
        state.SkipWithError("socat is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    testsupport::TempDir dir;
    testsupport::PtyPair device;
    const std::string link = dir.file("link");
    relayBothWays(state,
                  { "/usr/bin/socat", "PTY,link=" + link + ",rawer", "OPEN:" + device.devicePath() + ",rawer,b921600" },
                  link, device);
}
BENCHMARK(BM_SocatRelay)->UseRealTime()->Unit(benchmark::kMillisecond);

double loadAverage()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a value the caller has already set. The relay inherits the variable
    // through environ, so it must be set before the benchmarks run.
    setenv("ZENDRIK_DESKTOP", "headless", 0);
    auto arguments = testsupport::interleavedArguments(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    testsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double relay = reporter.counter("BM_PortmonRelay", "bytes_per_second");
    const double socat = reporter.counter("BM_SocatRelay", "bytes_per_second");
    std::printf("bytes/s both ways (medians, interleaved): zendrik-portmon --relay with its window painted %.0f "
                "(target at least %.0f, a 921600 bit/s line), socat %.0f; load average %.2f on %ld processors\n",
                relay, kLineBytesPerSecond, socat, loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::Shutdown();
    return 0;
}
