/*
 * Holds the shared, non-per-board bodies of the board interface. These are: choosing an SPD reader
 * by probing the SMBus, keeping a thread-safe list of BIOS items a setter failed to record, and
 * taking WriteCheck snapshots of the chip-request counters. Free functions map an item number 0-10
 * onto the per-item virtual operations, so pages can loop over numbers while each board class
 * answers through its overrides. The DRAM configuration helpers convert the Advanced DRAM
 * Configuration switch between a Manual/Auto flag and the BIOS value, with the coding chosen by
 * whether info text 2 reads "X58".
 */
#include "board/Mainboard.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "hw/ChipFatal.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/SMBus.h"
#include "hw/spd/DDR2SPD.h"
#include "hw/spd/DDR3SPD.h"

namespace {

// SPD byte 2 is the memory-type byte; 8 and 11 are its DDR2 and DDR3 codes.
constexpr std::uint8_t kMemoryTypeByte = 2;
constexpr std::uint8_t kMemoryTypeDdr2 = 8;
constexpr std::uint8_t kMemoryTypeDdr3 = 11;

}  // namespace

DDRSPD* Mainboard::CreateSpdReader()
{
    if (m_pSMBus) {
        // Reads every second address from DDRSPD::kFirstAddress to kLastAddress inclusive, in
        // turn.
        for (int address = DDRSPD::kFirstAddress; address <= DDRSPD::kLastAddress; address += 2) {
            const std::uint8_t type = m_pSMBus->ReadByte(static_cast<std::uint8_t>(address), kMemoryTypeByte);
            // The first address reporting DDR2 or DDR3 settles the reader's type, and later
            // addresses are not read. The reader is new-allocated on the same m_pSMBus.
            if (type == kMemoryTypeDdr2) return new DDR2SPD(m_pSMBus);
            if (type == kMemoryTypeDdr3) return new DDR3SPD(m_pSMBus);
        }
    }
    // Reached when there is no SMBus, or when no address gave 8 or 11, including addresses that
    // answered with another type.
    hw::ReportFatal("Unknown DDR!");
    return nullptr;
}

std::vector<int> Mainboard::TakeUnrecordedBiosItems()
{
    // The mutex guards the list against a setter noting an item on another thread while the list
    // is being taken.
    std::lock_guard lock(m_unrecordedMutex);
    // Moves the list out and leaves it empty under one lock, so a note made at the same time lands
    // either in this result or in the next call's.
    return std::exchange(m_unrecordedBiosItems, {});
}

void Mainboard::NoteUnrecordedBiosItem(int nItem)
{
    std::lock_guard lock(m_unrecordedMutex);
    // The linear search keeps each item at most once, in the order of its first failure. A
    // repeated failure before the next take adds nothing.
    if (std::find(m_unrecordedBiosItems.begin(), m_unrecordedBiosItems.end(), nItem) == m_unrecordedBiosItems.end())
        m_unrecordedBiosItems.push_back(nItem);
}

// Snapshots the four global request counters at construction. Every query compares the current
// counts with these, so only requests made after the check was built count.
WriteCheck::WriteCheck()
    : m_failedBefore(hw::FailedChipRequests()), m_unansweredBefore(hw::UnansweredChipRequests()),
      m_apartFailedBefore(hw::FailedRequestsApart()), m_apartUnansweredBefore(hw::UnansweredRequestsApart())
{
}

bool WriteCheck::Landed() const { return hw::FailedChipRequests() == m_failedBefore; }

// Looked at only once a failure occurred: true when the unanswered count has moved since
// construction.
bool WriteCheck::Unknown() const { return !Landed() && hw::UnansweredChipRequests() != m_unansweredBefore; }

bool WriteCheck::ChipLanded() const
{
    // True when every failure since construction was an apart request. For example, failed counts
    // going from 5 to 7 while the apart ones go from 2 to 4 give 2 == 2, so the chip writes landed
    // even though Landed() is false.
    return hw::FailedChipRequests() - m_failedBefore == hw::FailedRequestsApart() - m_apartFailedBefore;
}

bool WriteCheck::ChipUnknown() const
{
    // Compares the unanswered counts the same way: true when a chip write failed and some
    // unanswered request since construction was not an apart one.
    return !ChipLanded() &&
           hw::UnansweredChipRequests() - m_unansweredBefore != hw::UnansweredRequestsApart() - m_apartUnansweredBefore;
}

int ItemMaxIndex(Mainboard& board, int item)
{
    // Each case calls the board's virtual operation of that number. An item outside 0-10 gets 0,
    // the same value a valid item with a single option returns.
    switch (item) {
    case 0: return board.GetItem0MaxIndex();
    case 1: return board.GetItem1MaxIndex();
    case 2: return board.GetItem2MaxIndex();
    case 3: return board.GetItem3MaxIndex();
    case 4: return board.GetItem4MaxIndex();
    case 5: return board.GetItem5MaxIndex();
    case 6: return board.GetItem6MaxIndex();
    case 7: return board.GetItem7MaxIndex();
    case 8: return board.GetItem8MaxIndex();
    case 9: return board.GetItem9MaxIndex();
    case 10: return board.GetItem10MaxIndex();
    default: return 0;
    }
}

int ItemCurrentIndex(Mainboard& board, int item)
{
    switch (item) {
    case 0: return board.GetItem0CurrentIndex();
    case 1: return board.GetItem1CurrentIndex();
    case 2: return board.GetItem2CurrentIndex();
    case 3: return board.GetItem3CurrentIndex();
    case 4: return board.GetItem4CurrentIndex();
    case 5: return board.GetItem5CurrentIndex();
    case 6: return board.GetItem6CurrentIndex();
    case 7: return board.GetItem7CurrentIndex();
    case 8: return board.GetItem8CurrentIndex();
    case 9: return board.GetItem9CurrentIndex();
    case 10: return board.GetItem10CurrentIndex();
    default: return 0;
    }
}

std::string ItemOptionText(Mainboard& board, int item, int index)
{
    switch (item) {
    case 0: return board.GetItem0OptionText(index);
    case 1: return board.GetItem1OptionText(index);
    case 2: return board.GetItem2OptionText(index);
    case 3: return board.GetItem3OptionText(index);
    case 4: return board.GetItem4OptionText(index);
    case 5: return board.GetItem5OptionText(index);
    case 6: return board.GetItem6OptionText(index);
    case 7: return board.GetItem7OptionText(index);
    case 8: return board.GetItem8OptionText(index);
    case 9: return board.GetItem9OptionText(index);
    case 10: return board.GetItem10OptionText(index);
    default: return {};
    }
}

std::string ItemCurrentText(Mainboard& board, int item)
{
    switch (item) {
    case 0: return board.GetItem0CurrentText();
    case 1: return board.GetItem1CurrentText();
    case 2: return board.GetItem2CurrentText();
    case 3: return board.GetItem3CurrentText();
    case 4: return board.GetItem4CurrentText();
    case 5: return board.GetItem5CurrentText();
    case 6: return board.GetItem6CurrentText();
    case 7: return board.GetItem7CurrentText();
    case 8: return board.GetItem8CurrentText();
    case 9: return board.GetItem9CurrentText();
    case 10: return board.GetItem10CurrentText();
    default: return {};
    }
}

void SetItem(Mainboard& board, int item, int index)
{
    // An item outside 0-10 writes nothing.
    switch (item) {
    case 0: board.SetItem0(index); break;
    case 1: board.SetItem1(index); break;
    case 2: board.SetItem2(index); break;
    case 3: board.SetItem3(index); break;
    case 4: board.SetItem4(index); break;
    case 5: board.SetItem5(index); break;
    case 6: board.SetItem6(index); break;
    case 7: board.SetItem7(index); break;
    case 8: board.SetItem8(index); break;
    case 9: board.SetItem9(index); break;
    case 10: board.SetItem10(index); break;
    default: break;
    }
}

int ItemDefaultIndex(Mainboard& board, int item)
{
    switch (item) {
    case 0: return board.GetItem0DefaultIndex();
    case 1: return board.GetItem1DefaultIndex();
    case 2: return board.GetItem2DefaultIndex();
    case 3: return board.GetItem3DefaultIndex();
    case 4: return board.GetItem4DefaultIndex();
    case 5: return board.GetItem5DefaultIndex();
    case 6: return board.GetItem6DefaultIndex();
    // Items 7-10 ask by label, offset by 10: item 7 passes 17 and item 10 passes 20.
    default: return item >= 7 && item <= 10 ? board.GetDefaultIndexByLabel(item + 10) : 0;
    }
}

namespace {

// The boards whose BIOS counts the DRAM switch from 1.
bool CountsDramSwitchFromOne(Mainboard& board) { return board.GetInfoString(2) == "X58"; }

}  // namespace

bool DramConfigManual(Mainboard& board, int value)
{
    // Only the low byte is the switch. For example, 0x0102 reads as low 2, which is Manual on an
    // X58 board; 0x0100 reads as low 0, which is Auto elsewhere.
    const int low = value & 0xFF;
    return CountsDramSwitchFromOne(board) ? low >= 2 : low != 0;
}

bool DramConfigManual(Mainboard& board)
{
    // Reads item 36 as the BIOS holds it now; GetBiosItem returns a single byte, so the mask above
    // changes nothing here.
    return DramConfigManual(board, board.GetBiosItem(kDramConfigSwitchItem));
}

int DramConfigBiosValue(Mainboard& board, bool manual)
{
    // X58 boards: Auto gives 1 and Manual gives 2. Other boards: Auto gives 0 and Manual gives 1.
    return (manual ? 1 : 0) + (CountsDramSwitchFromOne(board) ? 1 : 0);
}
