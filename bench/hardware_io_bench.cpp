// Cost of one driver request against the simulated machine, in-process.
#include <benchmark/benchmark.h>

#include "hw/HardwareIo.h"
#include "sim/SimDriver.h"

namespace {

// A port device that hands back the last byte written to it, starting at 0x5A, whatever port in
// its range is asked; this benchmark only reads, so each read returns 0x5A.
class Latch final : public sim::PortDevice {
public:
    std::uint8_t ReadPort(std::uint16_t) override { return m_value; }
    void WritePort(std::uint16_t, std::uint8_t value) override { m_value = value; }

private:
    std::uint8_t m_value = 0x5A;
};

void BM_ReadPortByte(benchmark::State& state)
{
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual);
    system.GetMachine().MapPorts(0x400, 0x40F, std::make_shared<Latch>());
    system.GetMachine().GetTrace().SetRecording(state.range(0) != 0);
    HardwareIo io;
    for (auto _ : state) {
        benchmark::DoNotOptimize(io.ReadPortByte(0x405));
        // With the trace on (argument 1), every request is recorded; once the list passes a
        // million entries it is cleared, so memory stays bounded over long runs.
        if (state.range(0) && system.GetMachine().GetTrace().Requests().size() > 1'000'000)
            system.GetMachine().GetTrace().Clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadPortByte)->Arg(0)->Arg(1)->ArgName("trace");

void BM_ReadPhysicalMemory1MiB(benchmark::State& state)
{
    sim::SimulatedSystem system(sim::SimulatedSystem::Time::Virtual);
    system.GetMachine().MapMemory(0, std::make_shared<sim::RamRegion>(std::vector<std::uint8_t>(1 << 20, 0xA5)));
    HardwareIo io;
    std::vector<std::uint8_t> buffer(1 << 20);
    // One mebibyte of 0xA5 is mapped at physical address 0 and each iteration reads all of it, so
    // bytes processed are iterations times 1 << 20.
    for (auto _ : state) benchmark::DoNotOptimize(io.ReadPhysicalMemory(0, buffer.data(), 1 << 20, 1));
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_ReadPhysicalMemory1MiB);

}  // namespace
