// What the core costs: a log entry no sink reads, registry look-ups, and a
// property write and read through CZRCore against the same call made
// directly on the device. Prints the core's overhead per call at the end.
#include "CPluginManager.h"
#include "CZRCore.h"
#include "CoreCallback.h"
#include "DeviceManager.h"
#include "LogManager.h"
#include "MachineLoad.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int registeredDevices = 8;

// The logger is made once outside the loop, so the time per iteration is that of the log call
// alone.
void BM_CoreLogEntryWithoutSink(benchmark::State& state)
{
    zr::LogManager manager;
    const zr::logging::Logger logger = manager.newLogger("Core:dev:Board");
    for (auto _ : state)
        logger(zr::logging::LogDebug, "Did set property \"current\" to \"500\"");
}
BENCHMARK(BM_CoreLogEntryWithoutSink);

// A registry of eight devices; the last one loaded is the one looked up.
class RegistryFixture : public benchmark::Fixture {
public:
    // The library calls this before each run of a benchmark, so every run meets a freshly filled
    // registry. After the loop, label is "Device7" and last is that device, which the two look-ups
    // ask for.
    void SetUp(const benchmark::State&) override
    {
        const auto adapter = plugins.getDeviceAdapter("TestDevices");
        for (int index = 0; index < registeredDevices; ++index) {
            label = "Device" + std::to_string(index);
            last = registry.loadDevice(adapter, "Generic", label, logs.newLogger("dev:" + label),
                                       logs.newLogger("Core:dev:" + label));
        }
    }
    void TearDown(const benchmark::State&) override
    {
        // Lets go of the fixture's own reference first, so that it does not keep a device alive
        // while the registry unloads them all.
        last.reset();
        registry.unloadAllDevices();
    }

    zr::LogManager logs;
    CPluginManager plugins;
    zr::DeviceManager registry;
    std::string label;
    std::shared_ptr<DeviceInstance> last;
};

BENCHMARK_F(RegistryFixture, BM_RegistryLookupByLabel)(benchmark::State& state)
{
    // DoNotOptimize makes the result count as used, so the compiler cannot drop the look-up.
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.getDevice(label.c_str()));
}

BENCHMARK_F(RegistryFixture, BM_RegistryLookupByDevicePointer)(benchmark::State& state)
{
    // Fetched before the loop, so that just the look-up by pointer is timed.
    const ZR::Device* device = last->raw();
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.getDevice(device));
}

// One in-process device, reached through the core or directly.
class PropertyFixture : public benchmark::Fixture {
public:
    // Gets the raw device behind the label "Gen", so that the direct benchmarks call the same
    // object as those through the core. The pointer is for use until TearDown drops the core.
    void SetUp(const benchmark::State&) override
    {
        core = std::make_unique<CZRCore>();
        core->loadDevice("Gen", "TestDevices", "Generic");
        CoreCallback lookup(*core);
        // The caller passed to GetDevice is the address of lookup itself, which is not null and
        // cannot equal the address of the device asked for.
        const auto* notTheDevice = reinterpret_cast<const ZR::Device*>(&lookup);
        device = lookup.GetDevice(notTheDevice, "Gen");
    }
    void TearDown(const benchmark::State&) override { core.reset(); }

    std::unique_ptr<CZRCore> core;
    ZR::Device* device = nullptr;
};

// The name matters: printOverhead pairs a benchmark ending in ThroughCore with the one ending in
// Direct that shares its beginning. Both must make the same call, or their difference is not the
// core's overhead.
BENCHMARK_F(PropertyFixture, BM_SetPropertyThroughCore)(benchmark::State& state)
{
    for (auto _ : state)
        core->setProperty("Gen", "Value", "500");
}

BENCHMARK_F(PropertyFixture, BM_SetPropertyDirect)(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(device->SetProperty("Value", "500"));
}

BENCHMARK_F(PropertyFixture, BM_GetPropertyThroughCore)(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(core->getProperty("Gen", "Value"));
}

BENCHMARK_F(PropertyFixture, BM_GetPropertyDirect)(benchmark::State& state)
{
    // One buffer for all iterations, so that clearing it is not timed.
    char value[ZR::MaxStrLength] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(device->GetProperty("Value", value));
}

// Keeps each benchmark's time per iteration for the overhead summary.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then stores the time. A single run has no aggregate name and is kept; with
    // repetitions the median is reported after the single runs and overwrites them, while mean and
    // deviation are passed over.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions only the median stands for a benchmark.
        for (const Run& run : runs)
            if (run.aggregate_name.empty() || run.aggregate_name == "median")
                nsPerCall[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void printOverhead(const std::string& operation) const
    {
        const auto through = find(operation + "ThroughCore");
        const auto direct = find(operation + "Direct");
        // find() gives -1 for a benchmark that did not run, for example because of a filter; then
        // there is nothing to compare and no line is printed.
        if (through <= 0 || direct <= 0)
            return;
        // With 120 ns through the core and 20 ns direct, the core adds 100 ns and the ratio is 6.
        std::printf("%s: core %.1f ns, direct %.1f ns, core adds %.1f ns, ratio %.1f\n",
                    operation.c_str(), through, direct, through - direct, through / direct);
    }

    // The last line, read by scripts/bench.
    void printFigureLine() const
    {
        // Prints all four fields in any case; one whose benchmark did not run shows -1.0.
        std::printf("set_core_ns=%.1f set_direct_ns=%.1f get_core_ns=%.1f get_direct_ns=%.1f\n",
                    find("BM_SetPropertyThroughCore"), find("BM_SetPropertyDirect"),
                    find("BM_GetPropertyThroughCore"), find("BM_GetPropertyDirect"));
        std::printf("%s\n", benchsupport::machineLoad().c_str());
    }

private:
    // Searches anywhere in the name, because the library puts the fixture in front, as in
    // "PropertyFixture/BM_SetPropertyDirect". The first match in the map's order wins.
    double find(const std::string& suffix) const
    {
        for (const auto& entry : nsPerCall)
            if (entry.first.find(suffix) != std::string::npos)
                return entry.second;
        return -1;
    }

    std::map<std::string, double> nsPerCall;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argc and argv before anything runs.
    benchmark::Initialize(&argc, argv);
    OverheadReporter reporter;
    // Fills the reporter's map, so it has to come before the summaries below.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printOverhead("BM_SetProperty");
    reporter.printOverhead("BM_GetProperty");
    reporter.printFigureLine();
    benchmark::Shutdown();
    return 0;
}
