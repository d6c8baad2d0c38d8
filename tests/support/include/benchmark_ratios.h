// Benchmarks side by side with their anchors: repetitions interleaved in random order, so a
// neighbour's load falls on both alike, and ratios of the medians printed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The command line with --benchmark_repetitions and random interleaving added unless it sets
// them itself. The strings live as long as the program.
std::vector<char*> interleavedArguments(int argc, char** argv, int repetitions = 5);

// Keeps, per benchmark function, every repetition's real and processor time per iteration and
// its counters; prints ratios of their medians.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // 0 when the benchmark did not run.
    double realTime(const std::string& name) const;
    double cpuTime(const std::string& name) const;
    double counter(const std::string& name, const std::string& counter) const;

    // "what: real 1.07x, processor 1.05x (target at most 1.15)"; nothing when one side is missing.
    void printRatio(const std::string& what, const std::string& numerator, const std::string& denominator,
                    const std::string& target = {}) const;

private:
    struct Samples {
        std::vector<double> real;
        std::vector<double> cpu;
        std::map<std::string, std::vector<double>> counters;
    };
    std::map<std::string, Samples> m_samples;
};

double median(std::vector<double> values);

}  // namespace testsupport
