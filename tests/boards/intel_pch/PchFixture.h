#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/intel_pch/PchBoard.h"
#include "boards/SuperIoPins.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/profiles/PchProfiles.h"

namespace pch_test {

// A board of the family built by the factory on its simulated machine.
class PchMachine : public boards_test::SuperIoPins<PchMachine> {
public:
    using Prepare = std::function<void(sim::Machine&, sim::PchMachine&)>;

    // prepare changes the machine before the factory builds the board.
    explicit PchMachine(const std::string& boardClass, const std::string& versionText = "", const Prepare& prepare = {})
    {
        EXPECT_TRUE(sim::BuildPchMachine(Machine(), boardClass, versionText, &parts));
        if (prepare) prepare(Machine(), parts);
        SystemInfo info;
        const std::string product = info.GetBaseboardProduct();
        const std::string version = info.GetBaseboardVersion();
        EXPECT_TRUE(board::CreateMainboard(holder, product, version, boards::RegisteredBoards()));
        board = dynamic_cast<intel_pch::PchBoard*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr) << boardClass;
        Trace().Clear();
    }
    ~PchMachine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    sim::Trace& Trace() { return Machine().GetTrace(); }
    intel_pch::PchBoard& Board() { return *board; }
    Mainboard& Main() { return *board; }
    std::uint8_t& Reg(std::uint8_t address, std::uint8_t reg) { return parts.chips.at(address)->Reg(reg); }
    // A BIOS setting's field as the CMOS holds it now.
    int Setting(int setting) { return sim::PchSettingField(parts, setting); }
    sim::F71889& SuperIo() { return *parts.superIo; }

    sim::SimulatedSystem system;
    sim::PchMachine parts;
    board::BoardHolder holder;
    intel_pch::PchBoard* board = nullptr;
};

// The numbered item operations by item number, through the board interface.
struct ItemOps {
    Mainboard& b;
    int MaxIndex(int item);
    std::string OptionText(int item, int n);
    std::string CurrentText(int item);
    int CurrentIndex(int item);
    void Set(int item, int n);
    int Read(int item);
    // Items 0-6 have their default-index operations, items 7-10 the label one.
    int DefaultIndex(int item);
};

inline bool IsCmosWrite(const sim::Request& r)
{
    return r.kind == sim::RequestKind::PortWrite && r.address >= 0x70 && r.address <= 0x73;
}
inline bool IsSmbusWrite(const sim::Request& r)
{
    return r.kind == sim::RequestKind::PortWrite && r.address >= 0x400 && r.address <= 0x41F;
}
inline bool IsSuperIoWrite(const sim::Request& r)
{
    return r.kind == sim::RequestKind::PortWrite && (r.address == 0x4E || r.address == 0x4F);
}
// Whether every request that first picks out comes before every one that then picks out.
bool AllBefore(const std::vector<sim::Request>& requests, bool (*first)(const sim::Request&),
               bool (*then)(const sim::Request&));
std::size_t CountOf(const std::vector<sim::Request>& requests, bool (*pick)(const sim::Request&));

inline const char* const kClasses[] = {"QB5135", "QB5132", "QB5128", "QB5127", "QB5126",
                                       "QB5125", "QB5118", "QB5117", "QB5115"};

}  // namespace pch_test
