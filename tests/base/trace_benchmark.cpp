// What a trace site costs while the trace is off: the same small piece of work with and
// without the test in front of it, interleaved in one run, beside a bare system call.
#include "platform/base.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// The thread's own CPU time: on a machine shared with other builds, time spent descheduled
// would otherwise land on whichever form happened to run then.
double cpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// A transfer-sized piece of work with a call in it, as a write path copies and then calls
// into the kernel: both forms keep their arguments across a call, so the difference is the
// test alone.
[[gnu::noinline]] unsigned handOver(const unsigned char* buffer, unsigned count)
{
    benchmark::DoNotOptimize(buffer);
    return buffer[0] + count;
}

[[gnu::noinline]] unsigned plainSite(unsigned char* buffer, const unsigned char* data, unsigned count)
{
    std::memcpy(buffer, data, count);
    return handOver(buffer, count) + count;
}

[[gnu::noinline]] unsigned tracedSite(unsigned char* buffer, const unsigned char* data, unsigned count)
{
    if (zendrik::base::tracingData())
        zendrik::base::traceBytes("bench", "write", data, count);
    std::memcpy(buffer, data, count);
    return handOver(buffer, count) + count;
}

template <typename Site> double nanosecondsPerCall(Site site, int calls)
{
    unsigned char data[16] = { 0x41 };
    unsigned char buffer[16];
    const double start = cpuNanoseconds();
    for (int i = 0; i < calls; ++i) {
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(site(buffer, data, sizeof data));
        benchmark::ClobberMemory();
    }
    return (cpuNanoseconds() - start) / calls;
}

// Rounds alternate between the two forms so that load from other processes falls on both.
void BM_TraceSiteOff(benchmark::State& state)
{
    zendrik::base::setTraceTarget("", zendrik::base::kTraceOff);
    constexpr int kCalls = 20000;
    double plain = 0, traced = 0, syscall = 0;
    long rounds = 0;
    for (auto _ : state) {
        plain += nanosecondsPerCall(plainSite, kCalls);
        traced += nanosecondsPerCall(tracedSite, kCalls);
        const double start = cpuNanoseconds();
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(::getppid());
        syscall += (cpuNanoseconds() - start) / 200;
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
