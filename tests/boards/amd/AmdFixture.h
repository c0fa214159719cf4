#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/amd/AmdBoard.h"
#include "sim/SimDriver.h"
#include "sim/SmbusBus.h"
#include "board/BoardText.h"
#include "sim/chips/ClockChips.h"
#include "sim/chips/F71889.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/profiles/Amd8xxProfiles.h"
#include "sim/profiles/AmdRsRdProfiles.h"
#include "sim/profiles/AmdSb7xxProfiles.h"

namespace amd_test {

// An AMD board (SB7xx, 8xx or RS/RD family) built by the factory on its simulated machine.
class AmdMachine {
public:
    using Prepare = std::function<void(sim::Machine&, sim::AmdSb7xxMachine&)>;

    // prepare changes the machine before the factory builds the board.
    explicit AmdMachine(const std::string& boardClass, const Prepare& prepare = {}, const std::string& versionText = "")
    {
        EXPECT_TRUE(sim::BuildAmdSb7xxMachine(Machine(), boardClass, versionText, &parts) ||
                    sim::BuildAmd8xxMachine(Machine(), boardClass, versionText, &parts) ||
                    sim::BuildAmdRsRdMachine(Machine(), boardClass, versionText, &parts));
        if (prepare) prepare(Machine(), parts);
        SystemInfo info;
        const std::string product = info.GetBaseboardProduct();
        const std::string version = info.GetBaseboardVersion();
        EXPECT_TRUE(board::CreateMainboard(holder, product, version, boards::RegisteredBoards()));
        board = dynamic_cast<amd::AmdBoard*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr);
        Machine().GetTrace().Clear();
    }
    ~AmdMachine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    amd::AmdBoard& Board() { return *board; }
    Mainboard& Main() { return *board; }
    sim::RegisterFileDevice& Device(std::uint8_t address) { return *parts.devices.at(address); }
    std::uint8_t& Reg(std::uint8_t address, std::uint8_t reg) { return Device(address).Reg(reg); }
    std::uint32_t Psi() { return parts.d18f3->Dword(0xA0); }
    void SetPsi(std::uint32_t value) { parts.d18f3->SetDword(0xA0, value); }
    // Sets the processor's COFVID status (current and requested P-state).
    void SetPstate(int fid, int did, int vid, int nbVid)
    {
        Machine().SetMsr(0xC0010071, sim::AmdPstate(fid, did, vid, nbVid), false);
        Machine().SetMsr(0xC0010070, sim::AmdPstate(fid, did, vid, nbVid));
    }

    sim::SimulatedSystem system;
    sim::AmdSb7xxMachine parts;
    board::BoardHolder holder;
    amd::AmdBoard* board = nullptr;
};

// Prepares a machine whose processor runs at core VID vid (and brand, when given).
inline AmdMachine::Prepare WithCpu(int vid, const std::string& brand = "", int nbVid = 32)
{
    return [vid, brand, nbVid](sim::Machine& machine, sim::AmdSb7xxMachine&) {
        machine.SetMsr(0xC0010071, sim::AmdPstate(14, 0, vid, nbVid), false);
        if (!brand.empty()) {
            sim::CpuIdentity cpu = sim::cpus::PhenomIIX4_955();
            cpu.brand = brand;
            sim::SetCpuIdentity(machine, cpu);
        }
    };
}

// Expected option lists, typed from the boards' tables: codes and values of
// a run of consecutive codes.
struct Run {
    int firstCode;
    int lastCode;
    int firstValue;
    int valueStep;
    int codeStep = 1;
};

// Checks the item's whole list against the runs, through the board's
// option texts, and the codes by writing each option and reading the device.
inline void ExpectList(amd::AmdBoard& board, int item, std::initializer_list<Run> runs)
{
    const amd::OptionList& list = board.ItemList(item);
    std::size_t index = 0;
    for (const Run& run : runs) {
        const int direction = run.lastCode < run.firstCode ? -1 : 1;
        int value = run.firstValue;
        for (int code = run.firstCode; direction > 0 ? code <= run.lastCode : code >= run.lastCode;
             code += direction * run.codeStep, value += run.valueStep, ++index) {
            ASSERT_LT(index, list.values.size()) << "item " << item;
            EXPECT_EQ(list.codes[index], code) << "item " << item << " option " << index;
            EXPECT_EQ(list.values[index], value) << "item " << item << " option " << index;
        }
    }
    EXPECT_EQ(index, list.values.size()) << "item " << item;
}

}  // namespace amd_test
