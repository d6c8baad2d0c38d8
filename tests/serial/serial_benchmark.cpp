// The availability test of the channel against a bare FIONREAD on the same kind of line (an
// open, empty pseudo-terminal), in one run; prints the ratio.
#include "serial/serial_port.h"

#include "test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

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

// Keeps each benchmark's times per iteration (every repetition) and prints the ratio of the
// medians at the end. CPU time is the fairer figure on a shared machine; both are shown.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Repetitions reported as aggregates only still give their median.
            const bool iteration = run.run_type == Run::RT_Iteration;
            if (run.error_occurred || (!iteration && run.aggregate_name != "median"))
                continue;
            auto& times = m_times[run.run_name.function_name];
            times.real.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
        }
    }
    void printRatio() const
    {
        const auto bare = m_times.find("BM_BareFionread");
        const auto channel = m_times.find("BM_IsByteAvailable");
        if (bare == m_times.end() || channel == m_times.end())
            return;
        std::printf("IsByteAvailable / bare FIONREAD (medians): real %.2fx, cpu %.2fx\n",
                    median(channel->second.real) / median(bare->second.real),
                    median(channel->second.cpu) / median(bare->second.cpu));
    }

private:
    struct Times {
        std::vector<double> real;
        std::vector<double> cpu;
    };
    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    std::map<std::string, Times> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
