#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../../support/CallLog.h"
#include "../../support/GuiTurns.h"
#include "../../support/TempFolder.h"
#include "board/BoardBase.h"
#include "board/BoardText.h"
#include "frame/Workers.h"
#include "frame/BitmapDialog.h"
#include "pages/overclock/TierdeckPage.h"
#include "platform/ui/Ui.h"

namespace oc_test {

// The hardware held as another holder holds it, taken once no worker holds it,
// so that no worker's release ends the hold; Release() ends it.
inline bool HoldHardware()
{
    return QTest::qWaitFor(
        [] {
            if (!frame::HardwareBusy().TryClaim()) return false;
            frame::HardwareBusy().Set(true);
            return true;
        },
        30000);
}

// A board without hardware that the over-clocking pages run on: texts, id,
// version, items and clocks as the test sets them; every write and the reads
// the workers make are recorded, from any thread. What a page's worker reads
// may be changed while it runs: every field is atomic or set under the
// board's lock, and the items are a fixed table.
class OcBoard final : public BoardBase {
public:
    struct Item {
        std::atomic<int> max{10};
        std::atomic<int> current{5};
        std::atomic<int> defaultIndex{5};
        std::atomic<int> notRecommendedAbove{1000};  // options above this index are outside the window
        std::atomic<bool> stuck{false};              // a set does not take: the item keeps its option
    };

    OcBoard() : BoardBase(nullptr)
    {
        InitFanAlarmLimits();  // 1000 rpm each, as a board holds them at start
    }

    std::atomic<int> boardId{5109};
    std::atomic<int> version{1};
    std::atomic<int> detectedVersion{1};
    std::atomic<bool> wispOff{false};
    std::atomic<int> ocMode{1};
    std::array<Item, 11> items;
    // The base clock's BIOS record fails while the chip write lands.
    std::atomic<bool> clockUnrecorded{false};
    // Info text n (GetInfoString); the board starts with {0, "Intel"}.
    void SetTexts(std::map<int, std::string> texts)
    {
        std::lock_guard lock(m_mutex);
        m_texts = std::move(texts);
    }
    void SetText(int index, const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_texts[index] = text;
    }
    void DropText(int index)
    {
        std::lock_guard lock(m_mutex);
        m_texts.erase(index);
    }
    // BIOS item n as the board holds it (0 when never set), without a write.
    void PutBiosItem(int item, int value)
    {
        std::lock_guard lock(m_mutex);
        m_biosItems[item] = value;
    }
    // Whose BIOS record fails while the chip write lands.
    void SetUnrecordedItems(std::set<int> unrecorded)
    {
        std::lock_guard lock(m_mutex);
        m_unrecordedItems = std::move(unrecorded);
    }
    // The live text of item n (default "cur n"); workers read it meanwhile.
    void SetCurrentText(int item, const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_currentTexts[item] = text;
    }
    std::atomic<int> baseClock{133};
    std::atomic<float> ratio{20.0f};

    // "SetBaseClock 140", "SetItem2 4", "SetFan 0 900", "SetBiosItem 39 0 1", "SetOCMode 3".
    std::vector<std::string> Writes() const { return m_writes.Entries(); }
    void ClearWrites() { m_writes.Clear(); }
    // Board calls of any kind made so far.
    int Calls() const { return m_calls.load(); }

    std::string GetInfoString(int index) override
    {
        ++m_calls;
        std::lock_guard lock(m_mutex);
        const auto it = m_texts.find(index);
        return it == m_texts.end() ? std::string() : it->second;
    }
    int GetBoardId() override { return boardId; }
    int GetBoardVersion() override { return version; }
    int DetectBoardVersion() override { return Count(detectedVersion.load()); }
    bool IsOCWispButtonOff() override { return Count(wispOff.load()); }
    // The page's workers read BIOS items while the GUI thread sets them.
    std::uint8_t GetBiosItem(int item) override
    {
        std::unique_lock lock(m_mutex);
        const auto it = m_biosItems.find(item);
        const int value = it == m_biosItems.end() ? 0 : it->second;
        lock.unlock();
        return Count(static_cast<std::uint8_t>(value));
    }
    int SetBiosItem(int item, int value, bool fix) override
    {
        Write(board::Format("SetBiosItem %d %d %d", item, value, fix ? 1 : 0));
        PutBiosItem(item, value);
        return 1;
    }
    int GetOCMode() override { return Count(ocMode.load()); }
    void SetOCMode(int mode) override
    {
        Write(board::Format("SetOCMode %d", mode));
        ocMode = mode;
    }
    float GetCpuRatio() override { return Count(ratio.load()); }
    int GetBaseClock() override { return Count(baseClock.load()); }
    void SetBaseClock(int mhz) override
    {
        Write(board::Format("SetBaseClock %d", mhz));
        baseClock = mhz;
        if (clockUnrecorded) NoteUnrecordedBiosItem(5);
    }
    void SetFanAlarmLimit(int fan, int rpm) override
    {
        Write(board::Format("SetFan %d %d", fan, rpm));
        BoardBase::SetFanAlarmLimit(fan, rpm);
    }
    bool IsNotRecommended(int index, int kind) override
    {
        const int item = ItemOfKind(kind);
        return item >= 0 && index > items.at(static_cast<std::size_t>(item)).notRecommendedAbove;
    }
    int GetDefaultIndexByLabel(int label) override { return items.at(static_cast<std::size_t>(label - 10)).defaultIndex; }

#define OC_TEST_ITEM(N)                                                                            \
    int GetItem##N##MaxIndex() override { return items[N].max; }                                   \
    std::string GetItem##N##OptionText(int index) override { return OptionText(N, index); }        \
    std::string GetItem##N##CurrentText() override { return CurrentText(N); }                      \
    int GetItem##N##CurrentIndex() override { return Count(items[N].current.load()); }             \
    void SetItem##N(int index) override { SetItemValue(N, index); }
    OC_TEST_ITEM(0)
    OC_TEST_ITEM(1)
    OC_TEST_ITEM(2)
    OC_TEST_ITEM(3)
    OC_TEST_ITEM(4)
    OC_TEST_ITEM(5)
    OC_TEST_ITEM(6)
    OC_TEST_ITEM(7)
    OC_TEST_ITEM(8)
    OC_TEST_ITEM(9)
    OC_TEST_ITEM(10)
#undef OC_TEST_ITEM
    int GetItem0DefaultIndex() override { return items[0].defaultIndex; }
    int GetItem1DefaultIndex() override { return items[1].defaultIndex; }
    int GetItem2DefaultIndex() override { return items[2].defaultIndex; }
    int GetItem3DefaultIndex() override { return items[3].defaultIndex; }
    int GetItem4DefaultIndex() override { return items[4].defaultIndex; }
    int GetItem5DefaultIndex() override { return items[5].defaultIndex; }
    int GetItem6DefaultIndex() override { return items[6].defaultIndex; }

    // The item a recommended-range kind names: 1-5 items 0-4, 6-9 items 7-10, 18 and 19 items 5 and 6.
    static int ItemOfKind(int kind)
    {
        if (kind >= 1 && kind <= 5) return kind - 1;
        if (kind >= 6 && kind <= 9) return kind + 1;
        if (kind == 18) return 5;
        if (kind == 19) return 6;
        return -1;
    }
    static std::string OptionText(int item, int index) { return board::Format("i%d o%d", item, index); }

private:
    template <typename T>
    T Count(T value)
    {
        ++m_calls;
        return value;
    }
    std::string CurrentText(int item)
    {
        ++m_calls;
        std::lock_guard lock(m_mutex);
        const auto it = m_currentTexts.find(item);
        return it == m_currentTexts.end() ? board::Format("cur %d", item) : it->second;
    }
    void SetItemValue(int item, int index)
    {
        Write(board::Format("SetItem%d %d", item, index));
        Item& row = items.at(static_cast<std::size_t>(item));
        if (!row.stuck) row.current = index;
        std::unique_lock lock(m_mutex);
        const bool unrecorded = m_unrecordedItems.count(item) > 0;
        lock.unlock();
        if (unrecorded) NoteUnrecordedBiosItem(100 + item);
    }
    void Write(const std::string& call)
    {
        ++m_calls;
        m_writes.Add(call);
    }

    mutable std::mutex m_mutex;
    CallLog<std::string> m_writes;
    std::map<int, std::string> m_texts{{0, "Intel"}};
    std::map<int, int> m_biosItems;
    std::set<int> m_unrecordedItems;
    std::map<int, std::string> m_currentTexts;
    std::atomic<int> m_calls{0};
};

// A page on an OcBoard, with scripted message boxes and file dialogs and a
// user data folder of its own.
template <class Page>
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTierdeckPage::SetRefreshPeriod(20);
        g_pBoard = &board;
    }
    void TearDown() override
    {
        delete page;
        page = nullptr;
        g_pBoard = nullptr;
        CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs);
    }

    Page& Open()
    {
        page = new Page(nullptr);
        page->Create(&host);
        page->setEnabled(true);  // as the page host does once the page is created
        return *page;
    }

    // Waits until what the GUI thread's turns were asked has been carried out
    // and the page's worker of slot has ended, and its results are shown.
    void Finish(int slot)
    {
        ASSERT_TRUE(SettleGuiTurns());
        ASSERT_TRUE(QTest::qWaitFor([this, slot] { return !page->Worker(slot).Running(); }, 5000));
        QCoreApplication::processEvents();
    }
    // Waits for n more refresh passes and lets the page show them.
    void RefreshPasses(unsigned n)
    {
        ASSERT_TRUE(SettleGuiTurns());
        const unsigned target = page->RefreshPasses() + n;
        ASSERT_TRUE(QTest::qWaitFor([this, target] { return page->RefreshPasses() >= target; }, 5000));
        QTest::qWait(5);
        QCoreApplication::processEvents();
    }

    int Pos(int slider) const { return page->Slider(slider)->GetPos(); }
    std::string Text(int label) const { return page->Label(label)->text().toStdString(); }
    COLORREF Color(int label) const { return page->Label(label)->TextColor(); }
    bool Shown(int id) const { return !page->GetDlgItem(id)->isHidden(); }
    bool Enabled(int id) const { return page->GetDlgItem(id)->isEnabled(); }
    // A click, judged once carried out (some run in the GUI thread's turn).
    void Click(int id) { ClickSettled(page->Button(id)); }
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : host_ui.Messages()) texts.push_back(shown.text);
        return texts;
    }

    TempFolder home{true};
    OcBoard board;
    platform::ui::ScriptedHost host_ui;
    platform::ui::ScopedHost scope{host_ui};
    QWidget host;
    Page* page = nullptr;
};

// A settings file's text: each line as given, with the line end the writer puts.
// Sixteen lines: base clock, items 0-4, ratio, items 7-10, fans 0-4.
inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

inline constexpr COLORREF kCyan = 0xFFFF80;
inline constexpr COLORREF kRed = RGB(255, 112, 112);  // values outside the window, readable on the skin

// The DRAM voltage row moved to (246, y): its slider there; its step buttons,
// the size of the PCH row's, just outside the slider's ends and no further in
// than x 228 and 506; its labels from x 170 and 74, 76 wide and the height of
// the PCH row's; all centred on the slider's line, none over another.
inline void ExpectDramRowMovedTo(const CBitmapDialog& page, int y)
{
    const QRect slider = page.GetDlgItem(2205)->geometry();
    EXPECT_EQ(slider.topLeft(), QPoint(246, y));
    const QRect minus = page.GetDlgItem(3306)->geometry();
    const QRect plus = page.GetDlgItem(3206)->geometry();
    const QRect value = page.GetDlgItem(1082)->geometry();
    const QRect caption = page.GetDlgItem(1040)->geometry();
    EXPECT_EQ(minus.size(), page.GetDlgItem(3305)->size());
    EXPECT_EQ(plus.size(), page.GetDlgItem(3205)->size());
    EXPECT_EQ(minus.right(), std::min(228 + minus.width(), slider.left()) - 1);
    EXPECT_EQ(plus.left(), std::max(506, slider.right() + 1));
    EXPECT_EQ(value.left(), 170);
    EXPECT_EQ(value.width(), 76);
    EXPECT_EQ(caption.left(), 74);
    EXPECT_EQ(caption.width(), 76);
    EXPECT_EQ(value.height(), page.GetDlgItem(1077)->height());
    EXPECT_EQ(caption.height(), page.GetDlgItem(1027)->height());
    for (const QRect& control : {minus, plus, value, caption}) {
        EXPECT_LE(std::abs(control.center().y() - slider.center().y()), 1);
        EXPECT_FALSE(control.intersects(slider));
    }
    EXPECT_FALSE(caption.intersects(value));
}

}  // namespace oc_test
