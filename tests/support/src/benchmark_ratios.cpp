/*
 * Compares benchmarks by the medians of their repeated runs. interleavedArguments extends the
 * command line so that repetitions are mixed in time, and MedianReporter files the measured runs
 * under their function name while ConsoleReporter still prints them. Medians are worked out on
 * demand from m_samples, so ask for them after the benchmarks have run; an unknown name gives 0.
 */
#include "benchmark_ratios.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

namespace testsupport {

std::vector<char*> interleavedArguments(int argc, char** argv, int repetitions)
{
    // The returned pointers refer into these strings, so they must outlive the call; a deque never
    // moves its elements when it grows at the end.
    static std::deque<std::string> added;
    std::vector<char*> arguments(argv, argv + argc);
    const auto given = [&](const char* flag) {
        return std::any_of(argv + 1, argv + argc, [&](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    if (!given("--benchmark_repetitions"))
        arguments.push_back(added.emplace_back("--benchmark_repetitions=" + std::to_string(repetitions)).data());
    if (!given("--benchmark_enable_random_interleaving"))
        arguments.push_back(added.emplace_back("--benchmark_enable_random_interleaving=true").data());
    arguments.push_back(nullptr);
    return arguments;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values: { 1, 2, 3, 4 } gives 3.
    return values[values.size() / 2];
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The library's own aggregates (mean, median) would distort the samples if they were
        // counted as runs.
        if (run.error_occurred || run.run_type != Run::RT_Iteration)
            continue;
        Samples& samples = m_samples[run.run_name.function_name];
        samples.real.push_back(run.GetAdjustedRealTime());
        samples.cpu.push_back(run.GetAdjustedCPUTime());
        for (const auto& [name, value] : run.counters)
            samples.counters[name].push_back(value.value);
    }
}

double MedianReporter::realTime(const std::string& name) const
{
    const auto it = m_samples.find(name);
    return it == m_samples.end() ? 0 : median(it->second.real);
}

double MedianReporter::cpuTime(const std::string& name) const
{
    const auto it = m_samples.find(name);
    return it == m_samples.end() ? 0 : median(it->second.cpu);
}

double MedianReporter::counter(const std::string& name, const std::string& counter) const
{
    const auto it = m_samples.find(name);
    if (it == m_samples.end())
        return 0;
    const auto values = it->second.counters.find(counter);
    return values == it->second.counters.end() ? 0 : median(values->second);
}

void MedianReporter::printRatio(const std::string& what, const std::string& numerator, const std::string& denominator,
                                const std::string& target) const
{
    // Zero stands for "no samples", so a benchmark filtered out on the command line prints no
    // ratio. Medians of 30 and 20 print 1.50x; both benchmarks must report in the same time unit.
    const double real = realTime(denominator) > 0 ? realTime(numerator) / realTime(denominator) : 0;
    const double cpu = cpuTime(denominator) > 0 ? cpuTime(numerator) / cpuTime(denominator) : 0;
    if (real <= 0 || cpu <= 0)
        return;
    std::printf("%s (medians, interleaved): real %.2fx, processor %.2fx%s%s%s\n", what.c_str(), real, cpu,
                target.empty() ? "" : " (target ", target.c_str(), target.empty() ? "" : ")");
}

}  // namespace testsupport
