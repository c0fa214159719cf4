#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/Mainboard.h"
#include "frame/Workers.h"
#include "pages/timing_profile/TimingPage.h"

// The one-button over-clocking settings page (template 186): the settings the
// one-button mode runs with. The base clock, the PCH voltages, the four DDR
// reference voltages and five fan minimums take effect at once on Apply; the
// eleven DRAM timings of "Advanced DRAM Configuration" are BIOS setup items
// for the next boot. The CPU core, VTT and DRAM voltages are shown only. A
// worker keeps the base clock, the ratio and the CPU clock current once a
// second; the push-like switch hands over to the one-button switch page.
//
// Workers never touch the controls: Apply and Load take what they write from
// the controls on this thread, ask their questions here before a worker
// claims the hardware, and hand the worker a list of writes; a worker's
// results come back to this thread as queued calls.
class COCWispEnable : public CTimingPage {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 186;

    enum : int {
        IDC_WISP_SWITCH = 1289,
        IDC_SWITCH_PICTURE = 1290,
        IDC_CAPTION_OVERCLOCK = 1099,
        IDC_CAPTION_THRESHOLD = 1100,
        IDC_CAPTION_VREF = 1101,
        IDC_CAPTION_DRAM = 1120,
        IDC_CORE_FREQ_CAPTION = 2000,
        IDC_CORE_FREQ = 2001,
        IDC_RATIO_CAPTION = 2002,
        IDC_RATIO = 2003,
        IDC_AUTO_TIMING = 1044,
        IDC_WISP_APPLY = 1043,
        IDC_BASE_CLOCK_SLIDER = 2200,
        IDC_BASE_CLOCK_VALUE = 1073,
    };

    // Bits of the two change words.
    static constexpr std::uint32_t kBaseClockBit = 0x1;
    static constexpr std::uint32_t kAutoCheckBit = 0x800;
    static constexpr int kTimingRows = 11;
    static constexpr int kAutoCheckItem = kDramConfigSwitchItem;
    static constexpr int kFirstTimingItem = 13;

    static constexpr std::uint32_t kClockMs = 1000;
    static constexpr std::uint32_t kBusyRetryMs = 10;
    static constexpr std::uint32_t kApplyWaitMs = 1000;
    static constexpr std::uint32_t kLoadWaitMs = 500;

    static constexpr const char* kDramNotice =
        "Advanced DRAM Configuration settings will take effect after system reboot!";

    explicit COCWispEnable(QWidget* parent = nullptr);
    ~COCWispEnable() override;

    void LoadSkins();
    void InitTimingRows();
    // A DRAM row's slider and value as its BIOS item holds it.
    void ShowBiosTiming(int row);
    // The DRAM rows and the auto check as their BIOS items hold them, but
    // those with a change of the user's waiting for Apply.
    void ShowBiosValues() override;
    void InitClockDisplay();
    // On boards other than "Intel": captions from the board's own texts, and
    // the rows the board has no text for hidden.
    void CaptionRowsByBoardTexts();
    // The DRAM rows whose BIOS items the board does not record, and the group
    // captions left with no row, hidden.
    void HideUnrecordedRows();
    void EnableTimingRows(bool enable);
    // Voltage texts from the hardware, fan labels from their sliders and the
    // base clock from the board; rows with a change not yet applied keep what
    // the user set.
    void RefreshValues();
    // Shows a bitmap file at its own size in a picture control; false, and the
    // control unchanged, when it cannot be loaded.
    bool ShowSwitchPicture(int id, const QString& path);

    void OnWispSwitch();
    // The switch and its picture as the switch page reads the BIOS item.
    void ShowSwitchState();
    // The switch and its picture on or off, reading nothing.
    void DrawSwitch(bool on);
    // Coming forward: the switch, and every row without a change of the
    // user's waiting for Apply (and the auto check), as the board and its
    // BIOS items hold them now.
    void ShowHeldValues() override;
    void OnAutoTimingCheck();
    void OnApply() override;

    // Settings files.
    void SaveWispFile();
    void OnLoad() override;
    // Applies the file at path (the full path the user chose); false, changing
    // nothing, when it cannot be read.
    bool LoadWispFile(const std::string& path);
    // The DRAM rows drawn disabled under Auto drop what was pending for them
    // and show what the BIOS holds.
    void UnmarkClosedRows();
    // Puts the DRAM rows and the auto check back to "auto.timing".
    void RestoreAutoTimings();
    // A voltage row back to the board's current option (kind: 3, 4, 6-9).
    void RestoreItemRow(int kind);

    // What a clock reading does to the page (the clock worker's result).
    void ShowClock(int baseClock, int ratio);
    // Clock readings show again unless the user's base clock waits for Apply.
    void FollowLiveClock();

    std::uint32_t ValueDirty() const { return m_nValueDirty; }
    std::uint32_t TimingDirty() const { return m_nTimingDirty; }
    bool LiveClock() const { return m_bLiveClock; }
    bool AutoTimingChecked() const;
    CxSkinButton* WispSwitch() const { return Button(IDC_WISP_SWITCH); }
    // The picture file shown beside the switch ("" before any).
    const QString& SwitchPicture() const { return m_shownPicture; }
    frame::WorkerThread& ClockWorker() { return m_clockWorker; }
    // Waits until every Apply and Load pass has ended (their results are then
    // queued for this thread).
    void JoinPasses();

    std::vector<QString> m_vecSwitchPicture;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnRowTouched(int row) override;
    int StepTo(int row, int position, int step) const override;
    void WriteAutoTimingFile() override {}  // this page keeps no default file
    void SaveTimingFile() override { SaveWispFile(); }

private:
    // One write of a pass: a row's position to its setter, or the auto check.
    static constexpr int kAutoCheckRow = -1;
    struct RowWrite {
        int row;
        int value;
    };

    void ClockThreadProc(frame::WorkerThread& worker);
    // What became of one write: written, not written (a chip write that did
    // not take, a BIOS item not written), perhaps written (its request was in
    // the driver's hands when the driver was lost), or in effect on the chip
    // but not recorded in the BIOS, so that it lasts only until the next start.
    enum class Written { Yes, No, Unknown, NotKept };
    // The rows of a pass whose write did not take (kAutoCheckRow for the
    // check), those that may have taken, those in effect but not kept; and
    // the writes that took on the board (those not kept among them).
    struct PassResult {
        std::vector<int> failedRows;
        std::vector<int> unknownRows;
        std::vector<int> notKeptRows;
        std::vector<RowWrite> landed;
        bool Failed() const { return !failedRows.empty() || !unknownRows.empty(); }
    };
    // Starts a worker that claims the hardware-busy flag (waitMs between
    // looks), makes the writes, lets the flag go and then runs done here.
    using PassDone = std::function<void(const PassResult& result)>;
    void StartPass(std::vector<RowWrite> writes, std::uint32_t waitMs, PassDone done);
    static Written Write(const RowWrite& write);
    // What the board holds after a pass's writes that took: the value each
    // wrote, with the CPU clock that follows from a base clock.
    void KnowLanded(const PassResult& result);
    // Names the rows of a pass that were not written or not kept and shows
    // what the board and CMOS hold for them (where that cannot be read, what
    // the board is known to hold).
    void ReportFailedRows(const PassResult& result);
    // A voltage row's option as the board holds it, kept as known where the
    // reading was carried out.
    int ReadItemIndex(int row);
    // The base clock row, its label and the CPU clock for a clock the board holds.
    void DrawClock(int baseClock);
    // That, then the DRAM notice when DRAM rows were written and every write took.
    void ReportPass(const PassResult& result, bool dram);

    std::uint32_t& WordOf(int row);
    std::uint32_t BitOf(int row) const;
    bool RowShown(int row) const;
    // The value label of a row for its slider's position.
    void ShowRowValue(int row);
    // The question for a value outside the board's recommended window (of
    // Apply, or of a Load); true to go on.
    bool ConfirmValue(int row, int position, bool apply);
    std::optional<std::string> AskWispFile(bool save);

    std::uint32_t m_nTimingDirty = 0;
    std::uint32_t m_nValueDirty = 0;
    bool m_bLiveClock = true;
    // What the board is known to hold: each voltage row's option, the base
    // clock and the ratio (0: not read yet).
    std::map<int, int> m_knownIndex;
    int m_knownClock = 0;
    int m_knownRatio = 0;
    QString m_shownPicture;
    frame::WorkerThread m_clockWorker{"COCWispEnable::ClockThreadProc", frame::WorkerThread::Kind::Poll};
    std::vector<std::unique_ptr<frame::WorkerThread>> m_passes;
};
