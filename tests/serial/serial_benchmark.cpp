// The availability test of the channel against a bare FIONREAD on the same kind of line (an
// open, empty pseudo-terminal), repetitions interleaved; prints the ratio.
#include "serial/serial_port.h"

#include "benchmark_ratios.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Times one availability query per iteration, first as a plain ioctl and then through
// CSerialPort::IsByteAvailable, each on a pseudo-terminal of its own. Both results pass through
// DoNotOptimize so that the compiler cannot drop them. main reports the quotient of the two
// medians, which shows what the channel adds to the system call.
void BM_BareFionread(benchmark::State& state)
{
    testsupport::PtyPair pty;
    const int fd = ::open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    for (auto _ : state) {
        int queued = 0;
        benchmark::DoNotOptimize(ioctl(fd, FIONREAD, &queued));
        benchmark::DoNotOptimize(queued);
    }
    ::close(fd);
}
BENCHMARK(BM_BareFionread);

void BM_IsByteAvailable(benchmark::State& state)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    // Open finds the device through this COM1 entry, so it must be written first; port index 0
    // selects COM1.
    WritePrivateProfileStringA("Ports", "COM1", pty.devicePath().c_str(), "ports.ini");
    CSerialPort port;
    PortSettings settings;
    settings.port = 0;
    if (!port.Open(settings)) {
        state.SkipWithError("cannot open COM1 on a pseudo-terminal");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(port.IsByteAvailable());
}
BENCHMARK(BM_IsByteAvailable);

}  // namespace

int main(int argc, char** argv)
{
    auto arguments = testsupport::interleavedArguments(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    testsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("IsByteAvailable / bare FIONREAD", "BM_IsByteAvailable", "BM_BareFionread", "at most 1.15");
    benchmark::Shutdown();
    return 0;
}
