#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <cstdint>
#include <future>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "../../support/TempFolder.h"
#include "board/BoardBase.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/bios/BiosSetupItems.h"
#include "pages/timing_profile/TimingPage.h"
#include "platform/ui/Ui.h"
#include "sim/cmos/CmosRtc.h"

namespace timing_test {

// Whether a thread other than the caller would find the hardware lock taken.
inline bool HardwareLockHeldElsewhere()
{
    return std::async(std::launch::async, [] {
               std::unique_lock<std::recursive_mutex> lock(hw::HardwareMutex(), std::try_to_lock);
               return !lock.owns_lock();
           }).get();
}

// A board whose BIOS setup items the test sets (or, given a driver client, a
// BIOS setup-item table on a simulated machine) and whose writes it records.
class TimingBoard final : public BoardBase {
public:
    struct Write {
        int item;
        int value;
        bool fixChecksum;
        bool underLock;
        bool operator==(const Write&) const = default;
    };

    explicit TimingBoard(HardwareIo* io = nullptr) : BoardBase(io)
    {
        if (io) setupItems = std::make_unique<BiosSetupItems>(io);
    }
    std::string GetInfoString(int index) override
    {
        const auto it = texts.find(index);
        return it == texts.end() ? std::string() : it->second;
    }
    std::uint8_t GetBiosItem(int item) override
    {
        if (setupItems) return static_cast<std::uint8_t>(setupItems->ReadItem(item));
        const auto it = items.find(item);
        return it == items.end() ? 0 : static_cast<std::uint8_t>(it->second);
    }
    int SetBiosItem(int item, int value, bool fixChecksum) override
    {
        writes.push_back({item, value, fixChecksum, HardwareLockHeldElsewhere()});
        if (refused.count(item)) return 0;
        if (setupItems) return setupItems->WriteItem(item, value, fixChecksum) ? 1 : 0;
        items[item] = value;
        return 1;
    }

    std::map<int, std::string> texts{{0, "Intel"}, {2, "P55"}};
    std::map<int, int> items;
    std::vector<Write> writes;
    std::unique_ptr<BiosSetupItems> setupItems;
    std::set<int> refused;  // items whose write fails
};

// The (item, value) pairs of the writes, in order.
inline std::vector<std::pair<int, int>> Written(const TimingBoard& board)
{
    std::vector<std::pair<int, int>> pairs;
    for (const auto& write : board.writes) pairs.emplace_back(write.item, write.value);
    return pairs;
}

// One page on the board in force, a user data folder of its own and a
// scripted message-box and file-dialog host.
class TimingPageTest : public ::testing::Test {
protected:
    TimingPageTest() : m_scope(host) {}
    ~TimingPageTest() override
    {
        window.reset();
        g_pBoard = nullptr;
    }

    template <class Page>
    Page* Open(Mainboard& board)
    {
        g_pBoard = &board;
        auto* page = new Page(nullptr);
        page->Create(window.get());
        page->setEnabled(true);  // as the main window does when it shows the page
        return page;
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : host.Messages()) texts.push_back(shown.text);
        return texts;
    }

    static std::string Lines(std::initializer_list<long> values)
    {
        std::string text;
        for (long value : values) text += std::to_string(value) + "\r\n";
        return text;
    }

    TempFolder home{true};
    TempFolder files;
    platform::ui::ScriptedHost host;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

private:
    platform::ui::ScopedHost m_scope;
};

// Checksums of a CMOS image worked out here, byte by byte: the standard one
// over 0x10-0x2D stored high byte first at 0x2E, and the upper one over every
// other byte from 0x30 to 0xFF stored at upperIndex, but the simulated BIOS's
// private bytes 0xC4-0xDF, where it keeps the DRAM timings.
inline std::uint16_t Stored(const sim::CmosImage& image, int highIndex)
{
    return static_cast<std::uint16_t>(image[static_cast<std::size_t>(highIndex)] << 8 |
                                      image[static_cast<std::size_t>(highIndex + 1)]);
}
inline bool StandardChecksumHolds(const sim::CmosImage& image)
{
    unsigned sum = 0;
    for (int i = 0x10; i <= 0x2D; ++i) sum += image[static_cast<std::size_t>(i)];
    return Stored(image, 0x2E) == static_cast<std::uint16_t>(sum);
}
inline bool UpperChecksumHolds(const sim::CmosImage& image, int upperIndex)
{
    unsigned sum = 0;
    for (int i = 0x30; i <= 0xFF; ++i)
        if (i != upperIndex && i != upperIndex + 1 && (i < 0xC4 || i > 0xDF)) sum += image[static_cast<std::size_t>(i)];
    return Stored(image, upperIndex) == static_cast<std::uint16_t>(sum);
}

}  // namespace timing_test
