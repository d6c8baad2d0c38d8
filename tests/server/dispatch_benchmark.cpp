// A late-bound IsCharAvailable (GetIDsOfNames once, then Invoke through the dispatch vtable
// with a result VARIANT) beside CSerialPort::IsByteAvailable called directly, and a bare
// FIONREAD as the floor, all on open, empty pseudo-terminals. Prints the ratios at the end.
#include "server_client.h"
#include "benchmark_ratios.h"
#include "test_support.h"

#include "class_ids.h"
#include "serial/serial_port.h"

#include <benchmark/benchmark.h>

#include <sys/ioctl.h>

#include <fstream>
#include <memory>

namespace {

// COM2 of both the library and the directly linked channel.
struct Setup {
    Setup()
    {
        std::ofstream(home.zendrikDir() + "/ports.ini") << "[Ports]\nCOM2=" << line.devicePath() << "\n";
    }
    testsupport::ConfigHome home;
    testsupport::PtyPair line;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void LateBoundIsCharAvailable(benchmark::State& state)
{
    setup();
    servertest::Module module(ZENDRIK_MODULE_PATH);
    IDispatch* object = module.create(zendrik::server::CLSID_V24Auto);
    if (!object || servertest::call(object, "OpenPort").result.get().boolVal != VARIANT_TRUE) {
        state.SkipWithError("cannot open the port through the library");
        if (object)
            object->Release();
        return;
    }
    const DISPID id = servertest::memberId(object, "IsCharAvailable");
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.boolVal);
    }
    object->Release();
}
BENCHMARK(LateBoundIsCharAvailable);

void DirectIsByteAvailable(benchmark::State& state)
{
    setup();
    CSerialPort channel;
    PortSettings settings;  // COM2
    if (!channel.Open(settings)) {
        state.SkipWithError("cannot open the port");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(channel.IsByteAvailable());
}
BENCHMARK(DirectIsByteAvailable);

void BareFionread(benchmark::State& state)
{
    const int fd = setup().line.controllerFd();
    int queued = 0;
    for (auto _ : state) {
        ioctl(fd, FIONREAD, &queued);
        benchmark::DoNotOptimize(queued);
    }
}
BENCHMARK(BareFionread);

}  // namespace

int main(int argc, char** argv)
{
    auto arguments = testsupport::interleavedArguments(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    testsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("late-bound IsCharAvailable / direct IsByteAvailable", "LateBoundIsCharAvailable",
                        "DirectIsByteAvailable", "at most 1.1");
    reporter.printRatio("direct IsByteAvailable / bare FIONREAD", "DirectIsByteAvailable", "BareFionread",
                        "at most 1.15");
    benchmark::Shutdown();
    return 0;
}
