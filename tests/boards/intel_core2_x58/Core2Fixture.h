/*
 * Builds one Core 2 board through the board factory on a simulated machine and gives tests typed
 * access to its parts. The constructor fills the machine for the named class and runs the optional
 * Prepare hook on the machine and its parts. It then lets the factory pick a board from the
 * simulated baseboard strings and clears the trace, so a test sees only its own requests. Reg,
 * Setting and SuperIo reach into the shared PchMachine parts, and the trace predicates below feed
 * pch_test::CountOf.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/intel_core2_x58/Core2Board.h"
#include "boards/intel_pch/PchFixture.h"
#include "boards/SuperIoPins.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/profiles/Core2Profiles.h"

namespace core2_test {

// A Core 2 board built by the factory on its simulated machine.
class Core2Machine : public boards_test::SuperIoPins<Core2Machine> {
public:
    using Prepare = std::function<void(sim::Machine&, sim::PchMachine&)>;

    explicit Core2Machine(const std::string& boardClass, const Prepare& prepare = {})
    {
        EXPECT_TRUE(sim::BuildCore2Machine(Machine(), boardClass, "", &parts));
        // Runs before CreateMainboard, so anything the board reads while it is created already
        // sees the prepared registers.
        if (prepare) prepare(Machine(), parts);
        SystemInfo info;
        EXPECT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
        // Null when the factory created some other board type, which EXPECT_NE reports with the
        // class name.
        board = dynamic_cast<intel_core2::Core2Board*>(holder.m_pBoard.get());
        EXPECT_NE(board, nullptr) << boardClass;
        // Drops the build-time requests so a test's trace counts start from zero.
        Trace().Clear();
    }
    // Releases the board while the simulated system member it was built on still exists.
    ~Core2Machine() { holder.Release(); }

    sim::Machine& Machine() { return system.GetMachine(); }
    sim::Trace& Trace() { return Machine().GetTrace(); }
    Mainboard& Main() { return *board; }
    intel_core2::Core2Board& Board() { return *board; }
    pch_test::ItemOps Items() { return {*board}; }
    // at() throws for an address that has no simulated chip.
    std::uint8_t& Reg(std::uint8_t address, std::uint8_t reg) { return parts.chips.at(address)->Reg(reg); }
    int Setting(int setting) { return sim::PchSettingField(parts, setting); }
    sim::F71889& SuperIo() { return *parts.superIo; }

    sim::SimulatedSystem system;
    sim::PchMachine parts;
    board::BoardHolder holder;
    intel_core2::Core2Board* board = nullptr;
};

// The four classes that the loops of these tests visit; QB5119_7 and QB5119 are the two marked g41
// in the item list test.
inline const char* const kCore2Classes[] = {"QB5139", "QB5119_7", "QB5103", "QB5119"};

inline bool IsMsrWrite(const sim::Request& r) { return r.kind == sim::RequestKind::MsrWrite; }
// Matches writes to chipset port 0x48C, where QB5119_7 and QB5119 keep the phase LED and mode
// bits.
inline bool IsPortWrite48C(const sim::Request& r)
{
    return r.kind == sim::RequestKind::PortWrite && r.address == 0x48C;
}

}  // namespace core2_test
