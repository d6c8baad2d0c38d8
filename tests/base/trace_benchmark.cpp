// What a trace site costs while the trace is off: the same small piece of work with and
// without the test in front of it, interleaved in one run, beside a bare system call.
#include "platform/base.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A transfer-sized piece of work, as a write path does before it reaches the kernel.
[[gnu::noinline]] unsigned plainSite(unsigned char* buffer, const unsigned char* data, unsigned count)
{
    std::memcpy(buffer, data, count);
    return buffer[0] + count;
}

[[gnu::noinline]] unsigned tracedSite(unsigned char* buffer, const unsigned char* data, unsigned count)
{
    if (zendrik::base::tracingData())
        zendrik::base::traceBytes("bench", "write", data, count);
    std::memcpy(buffer, data, count);
    return buffer[0] + count;
}

template <typename Site> double nanosecondsPerCall(Site site, int calls)
{
    unsigned char data[16] = { 0x41 };
    unsigned char buffer[16];
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(site(buffer, data, sizeof data));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

// Rounds alternate between the two forms so that load from other processes falls on both.
void BM_TraceSiteOff(benchmark::State& state)
{
    zendrik::base::testing::traceTo("", zendrik::base::kTraceOff);
    constexpr int kCalls = 20000;
    double plain = 0, traced = 0, syscall = 0;
    long rounds = 0;
    for (auto _ : state) {
        plain += nanosecondsPerCall(plainSite, kCalls);
        traced += nanosecondsPerCall(tracedSite, kCalls);
        const auto start = Clock::now();
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(::getppid());
        syscall += std::chrono::duration<double, std::nano>(Clock::now() - start).count() / 200;
        ++rounds;
    }
    state.counters["plain_ns"] = plain / static_cast<double>(rounds);
    state.counters["with_test_ns"] = traced / static_cast<double>(rounds);
    state.counters["ratio_with_to_without"] = plain > 0 ? traced / plain : 0;
    state.counters["syscall_ns"] = syscall / static_cast<double>(rounds);
}
BENCHMARK(BM_TraceSiteOff);

}  // namespace

BENCHMARK_MAIN();
