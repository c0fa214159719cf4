#pragma once

#include <QCoreApplication>

#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "../../support/CallLog.h"
#include "TimingFixture.h"
#include "frame/Workers.h"
#include "pages/timing_profile/OCWispEnable.h"

namespace wisp_test {

// A board for the one-button settings page: voltage items 0-4 and 7-10 with
// option n reading "I<i>:<n>" and 100 options each, which take what is set
// unless the test holds them, a recommended window of options 10-60, clocks
// the test sets, and a log of every write with the hardware-busy flag's state
// at the time.
class WispBoard final : public BoardBase {
public:
    struct Call {
        std::string what;  // "SetItem2", "SetBaseClock", "SetFanAlarmLimit3", "SetBiosItem14" ...
        int value;
        bool fix;
        bool busy;
        bool operator==(const Call& other) const
        {
            return what == other.what && value == other.value && fix == other.fix;
        }
        friend void PrintTo(const Call& call, std::ostream* os)
        {
            *os << call.what << "(" << call.value << (call.fix ? ", fix" : "") << (call.busy ? ", busy" : "") << ")";
        }
    };

    WispBoard() : BoardBase(nullptr) {}

    std::string GetInfoString(int index) override { return index == 0 ? "Intel" : index == 2 ? "P55" : ""; }
    int GetBoardId() override { return boardId; }
    bool IsOCWispButtonOff() override { return true; }
    std::uint8_t GetBiosItem(int item) override
    {
        std::lock_guard lock(m_mutex);
        const auto it = items.find(item);
        return it == items.end() ? 0 : static_cast<std::uint8_t>(it->second);
    }
    int SetBiosItem(int item, int value, bool fix) override
    {
        Record("SetBiosItem" + std::to_string(item), value, fix);
        std::lock_guard lock(m_mutex);
        if (refused.count(item)) return 0;
        items[item] = value;
        return 1;
    }
    // Every BIOS item is in the map, one byte wide, unless the test leaves it out.
    int GetBiosItemInfo(int item, std::uint8_t* info) override
    {
        info[0] = GetBiosItem(item);
        info[1] = 0;
        info[2] = static_cast<std::uint8_t>(0x40 + item);
        info[3] = unmapped.count(item) ? 0 : 8;
        return 0;
    }
    int GetBaseClock() override { return baseClock.load(); }
    void SetBaseClock(int mhz) override { Record("SetBaseClock", mhz); }
    float GetCpuRatio() override { return ratio.load(); }
    int GetCpuClock() override { return baseClock.load() * static_cast<int>(ratio.load()); }
    void SetFanAlarmLimit(int fan, int rpm) override { Record("SetFanAlarmLimit" + std::to_string(fan), rpm); }
    bool IsNotRecommended(int n, int kind) override { return kind >= 1 && kind <= 9 && (n < 10 || n > 60); }

#define TW_WISP_ITEM(N)                                                                      \
    int GetItem##N##MaxIndex() override { return 99; }                                       \
    std::string GetItem##N##OptionText(int n) override                                       \
    {                                                                                        \
        return n >= 0 && n <= 99 ? "I" #N ":" + std::to_string(n) : std::string();           \
    }                                                                                        \
    std::string GetItem##N##CurrentText() override { return "now" #N ":" + std::to_string(current[N].load()); } \
    int GetItem##N##CurrentIndex() override { return current[N].load(); }                   \
    void SetItem##N(int n) override { SetItemValue(N, n); }
    TW_WISP_ITEM(0)
    TW_WISP_ITEM(1)
    TW_WISP_ITEM(2)
    TW_WISP_ITEM(3)
    TW_WISP_ITEM(4)
    TW_WISP_ITEM(7)
    TW_WISP_ITEM(8)
    TW_WISP_ITEM(9)
    TW_WISP_ITEM(10)
#undef TW_WISP_ITEM

    std::vector<Call> Calls() const { return m_calls.Entries(); }

    int boardId = 5136;
    std::atomic<int> baseClock{133};
    std::atomic<float> ratio{20.5f};
    std::atomic<int> current[11] = {20, 30, 20, 30, 40, 0, 0, 35, 36, 37, 38};
    std::map<int, int> items{{13, 1}, {14, 9}, {15, 9}, {16, 9}, {17, 24}, {18, 74},
                             {19, 10}, {20, 5}, {21, 4}, {22, 5}, {23, 20}, {36, 1}};
    std::set<int> refused;  // BIOS items whose write fails
    std::set<int> unmapped;  // BIOS items the board's BIOS map does not record
    std::set<int> stuck;       // items whose chip write does not take
    std::set<int> unrecorded;  // items that take on the chip but whose BIOS record fails

private:
    void SetItemValue(int item, int n)
    {
        Record("SetItem" + std::to_string(item), n);
        if (!stuck.count(item)) current[item] = n;
        if (unrecorded.count(item)) NoteUnrecordedBiosItem(100 + item);
    }
    void Record(const std::string& what, int value, bool fix = false)
    {
        m_calls.Add({what, value, fix, frame::HardwareBusy().IsBusy()});
    }
    mutable std::mutex m_mutex;
    CallLog<Call> m_calls;
};

// The page on a WispBoard, with its clock worker stopped unless a test wants it.
class WispPageTest : public timing_test::TimingPageTest {
protected:
    ~WispPageTest() override { window.reset(); }  // the page and its workers go before the board

    COCWispEnable* OpenPage(bool clock = false)
    {
        auto* page = Open<COCWispEnable>(board);
        if (!clock) page->ClockWorker().StopAndJoin();
        QCoreApplication::processEvents();
        return page;
    }
    // Lets the page's Apply and Load passes end and their results arrive.
    static void Finish(COCWispEnable* page)
    {
        page->JoinPasses();
        QCoreApplication::processEvents();
    }
    static std::string Value(COCWispEnable* page, int id) { return page->Label(id)->text().toStdString(); }

    WispBoard board;
};

}  // namespace wisp_test
