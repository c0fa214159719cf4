#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/BitmapSlider.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"
#include "frame/Workers.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/OcSettingsFile.h"

class Mainboard;
class QLineEdit;

// What the two over-clocking pages share: a stack of rows built from the row
// table (slider, step buttons, value and caption), the presets, the settings
// files, and the workers that refresh, apply, run presets and load.
//
// The rows' controls belong to the GUI thread. Every decision is taken there
// from what the controls show (which rows changed, what a file or preset
// writes, the user's answers); a worker gets that plan, writes it to the board
// under the hardware-busy flag, and posts what it read back to the page.
class CTierdeckPage : public TStackedPage {
    Q_OBJECT
public:
    // Worker slots, as in the page's thread table.
    enum Slot : int { kRefreshSlot, kApplySlot, kCoolingSlot, kDefaultSlot, kCinemaSlot, kGameSlot, kLoadSlot, kSlotCount };

    // Controls that are not rows.
    enum : int {
        IDC_PRESET_DEFAULT = 1012,
        IDC_PRESET_CINEMA = 1013,
        IDC_PRESET_COOLING = 1014,
        IDC_PRESET_GAME = 1016,
        IDC_SAVE = 1021,
        IDC_LOAD = 1022,
        IDC_CANCEL = 1028,
        IDC_WISP_CHECK = 1033,
        IDC_APPLY = 1041,
        IDC_GROUP_CLOCK = 1099,
        IDC_GROUP_VREF = 1100,
        IDC_EDIT = 1101,
        IDC_GROUP_FAN = 1102,
        IDC_MATRIX = 1120,
        IDC_VREF_ICON = 1313,
        IDC_CORE_FREQ_CAPTION = 2000,
        IDC_CPU_CLOCK = 2001,
        IDC_RATIO_CAPTION = 2002,
        IDC_RATIO = 2003,
    };
    static constexpr int ID_LOAD_DEFAULT_SETTINGS = 32786;
    // Value colours (COLORREF): the normal light cyan, red outside the recommended window.
    static constexpr COLORREF kValueColor = 0xFFFF80;
    static constexpr COLORREF kNotRecommendedColor = kWarningTextColor;
    static constexpr COLORREF kGreen = 0x00FF00;
    static constexpr std::uint32_t kRefreshMs = 1000;
    // The rows' font, and the status line's (the template's 12 points do not
    // fit its places in our fonts).
    static constexpr int kFontPoints = 7;
    static constexpr int kStatusPoints = 9;
    static constexpr std::uint32_t kApplyPollMs = 100;
    // How soon the refresh and the GUI thread look again at a taken hardware-busy flag.
    static constexpr std::uint32_t kBusyRetryMs = 10;
    static constexpr const char* kWispText =
        "To use OC Wisp function, please enable OC Wisp Button under system power off mode.";

    // The presets: check button, stored mode and worker slot.
    struct Preset {
        int id;
        int mode;
        int slot;
    };
    static const std::array<Preset, 4>& Presets();

    // The template of a page: where its non-row controls and its rows lie, in
    // dialog units.
    struct RowPlace {
        int slider;
        int sliderY;
        int labelY;
        int buttonY;
    };
    struct Layout {
        int matrixY;
        int statusY;
        std::array<int, 3> separatorY;
        int clockIconY;
        int vrefIconY;  // also the fan icon
        int clockCaptionY;
        int groupCaptionY;  // DDR VREF and Threshold
        int applyX;
        std::vector<RowPlace> rows;
    };

    // The page's template geometry: the template font's dialog units, 1.5 x
    // 1.625 pixels each, the scale its fixed pixel bitmaps and places are made for.
    static QRect OcRect(int x, int y, int width, int height);

    ~CTierdeckPage() override;

    CBitmapSlider* Slider(int id) const;
    CLabel* Label(int id) const;
    CxSkinButton* Button(int id) const;
    const std::vector<const overclock::OcRow*>& Rows() const { return m_rows; }
    const overclock::OcRow* RowOfSlider(int slider) const;
    const overclock::OcRow* ItemRow(int item) const;
    const overclock::OcRow* FanRow(int fan) const;
    // Shown: the page has not hidden the row for this board.
    bool RowShown(const overclock::OcRow& row) const;
    // Drawn enabled: neither this board version nor the one-button lock holds
    // the row. A row drawn disabled is never changed, by Apply, a preset or Load.
    bool RowEnabled(const overclock::OcRow& row) const;
    // The one-button lock as last read (the mode may change on any page: it is
    // read again whenever this page is shown, at every refresh pass, and before
    // a step, Apply, preset or Load).
    bool OneButtonLocked() const { return m_oneButtonLocked; }
    // Reads the lock from the board and draws its rows enabled or disabled.
    void ReadLock();
    // Shown again: another page may have switched the one-button mode or set
    // an item meanwhile. The lock is read again and, unless the user has rows
    // waiting for Apply, every knob and value shows what the board holds.
    void OnSetActive() override;

    std::uint32_t ChangedRows() const { return m_dwChangedRows.load(); }
    bool ShowsLiveValues() const { return m_bShowLiveValues.load(); }
    frame::WorkerThread& Worker(int slot) { return m_threads[static_cast<std::size_t>(slot)]; }
    // Passes the refresh worker has made (for tests).
    unsigned RefreshPasses() const { return m_refreshPasses.load(); }
    // Stops and joins every worker of the page.
    void StopWorkers();
    // The refresh worker's period (kRefreshMs unless a test shortens it).
    static void SetRefreshPeriod(std::uint32_t ms);

    // Handlers (main thread).
    void OnSliderMoving(int id) { OnSliderChanged(id); }
    void OnSliderMoved(int id) { OnSliderChanged(id); }
    void OnStep(int id);
    void OnApply();
    void SaveOcFile();
    void WriteDefaultOcFile();
    void OnLoadSettings();
    void OnLoadDefaultSettings();
    void OnPreset(int id);
    void OnWispCheck();

protected:
    CTierdeckPage(unsigned templateId, const Layout& layout, QWidget* parent);

    bool OnInitDialog() override;
    bool OnCommand(int id) override;

    Mainboard& Board() const;

    // --- what each page decides for itself ---
    virtual void ShowRowsByBoard() = 0;
    // The Intel page's fixed captions.
    virtual void SetCaptions() {}
    virtual std::pair<int, int> BaseClockRange() = 0;
    // The one-button lock, as the board holds it now (board reads: any thread).
    virtual bool ReadOneButtonLock() { return false; }
    // Whether the one-button lock holds this row while it is set.
    virtual bool HeldByOneButtonLock(const overclock::OcRow&) const { return false; }
    // The row's name as the page shows it (its caption), in every question
    // and box that names the row.
    std::string RowName(const overclock::OcRow& row) const;
    // Whether this board applies and restores the row at all.
    virtual bool Handles(const overclock::OcRow&) { return true; }
    // Rows an apply re-reads from the board after it has handled kind (whatever the outcome).
    virtual std::vector<int> RestoresAfter(int) { return {}; }
    // The highest live base clock the refresh shows.
    virtual int LiveClockMax() const = 0;
    // Whether a live item-0 text replaces the value shown.
    virtual bool TakesLiveItem0(const std::string&) const { return true; }
    // The preset gate: the BIOS setting that allows the presets and the clock limit below which they are.
    struct PresetGate {
        bool settingOn = false;
        bool switchOff = false;
        int limit = 150;
    };
    virtual PresetGate ReadPresetGate();
    // How often the preset and load workers look for the hardware-busy flag.
    virtual std::uint32_t PresetPollMs() const = 0;
    // The index a settings-file line of an item row gives in mode shift; nothing: the line has no effect.
    virtual std::optional<int> FileItemIndex(const overclock::OcRow& row, long value, const overclock::OcSettingsFile::Shift& shift);
    // Whether the loaded index of a row is written only when it differs from the row's position.
    virtual bool ComparesOnLoad(const overclock::OcRow&) const { return true; }
    // After a Load (the board version read by the load worker).
    virtual void AfterLoad(int) {}
    virtual bool ReadsVersionAfterLoad() const { return false; }
    // The page class's once-per-run flag of "default.oc" and its stop flag.
    virtual bool& WriteDefaultOnce() = 0;
    virtual bool Stopped() const = 0;

    // --- helpers for the pages' layouts ---
    void ShowRow(const overclock::OcRow& row, bool show);
    void EnableRow(const overclock::OcRow& row, bool enable);
    // Draws the row disabled for good (this board version cannot change it).
    void HoldRow(const overclock::OcRow& row);
    // Moves a row to pixel rectangles (slider, "-", "+", value, caption).
    void MoveRow(const overclock::OcRow& row, QRect slider, QRect minus, QRect plus, QRect value, QRect caption);
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void SetCaption(int id, const std::string& text);
    std::string BoardText(int index) const;
    bool TextsEmpty(std::initializer_list<int> indices) const;


private:
    // A plan for a worker: board writes in order, then what to read back.
    struct Step {
        enum Op { BaseClock, Item, Fan, Restore } op;
        int number;
        int value;
    };
    struct Job {
        std::vector<Step> steps;
        bool readRatio = false;
        bool readCurrent = false;
        bool readVersion = false;
        bool readGate = false;  // the preset gate, for the presets' state afterwards
        bool readHeld = false;  // the board's values afterwards, for the preset they hold
        bool changesRows = false;  // a row is set to a value other than the one it showed
    };
    struct CurrentValues {
        int clock = 0;
        std::map<int, std::string> texts;  // by item
        std::map<int, int> indices;        // by item
        std::map<int, int> fans;           // alarm limits by fan
    };
    // What became of one row's write: it took (written), it did not reach
    // the chip (not written), its answer never came (unknown: the driver was
    // lost while it had a request of it in hand), or it took without its BIOS
    // record (not kept: in effect until the next start).
    enum class Fate { Written, NotWritten, Unknown, NotKept };
    struct RowWrite {
        Step::Op op;
        int number;
        int value;  // the value written
        Fate fate;
        // The row's value read back after the write, where that was read.
        std::optional<int> read;
        // Where the write did not take whole: a value the board is known to
        // hold all the same (the last step of a clock ramp answered as done).
        std::optional<int> known;
    };
    struct Outcome {
        std::vector<std::pair<int, int>> restored;  // item, current index (read)
        // Every row written, in order, and its fate.
        std::vector<RowWrite> writes;
        float ratio = 0.0f;
        CurrentValues current;
        int version = 0;
        std::optional<PresetGate> gate;
        // Whether every reading above was read (the driver there, no chip
        // request of a reading failed): the page draws none of them otherwise.
        bool read = true;
        // Every row's write in effect (written, or not kept).
        bool AllInEffect() const;
        bool ClockInEffect() const;
    };
    // The last value the board is known to hold of a row: the last one read
    // from it, or written to it and answered as done; and its text.
    struct KnownValue {
        int pos = 0;
        QString text;
    };
    struct LiveReading {
        int clock = 0;
        float ratio = 0.0f;
        std::map<int, std::string> texts;
        std::map<int, int> indices;
        std::optional<PresetGate> gate;
        bool locked = false;
        bool read = true;  // every chip read of the pass was carried out
    };

    void BuildControls(const Layout& layout);
    void LoadSkins();
    void SetUpSliders();
    void StartRefreshThread();
    void InitPresetChecks(const CurrentValues& values);
    // Whether the board holds the values of the preset of mode: it would
    // write nothing that the board does not hold already.
    bool HoldsPreset(int mode, const CurrentValues& values);
    // The preset last chosen is shown chosen exactly while the board holds
    // its values; no other is.
    void ShowHeldPreset(const CurrentValues& values);

    void OnSliderChanged(int id);
    void MarkChanged(const overclock::OcRow& row);
    // The row shows a value the user did not choose (the board's, a file's,
    // a preset's): what Apply would have written for it goes.
    void Unmark(const overclock::OcRow& row);
    // No preset is shown as chosen: the rows no longer hold a preset's values.
    void UncheckPresets();
    void ShowItemValue(const overclock::OcRow& row);
    // The row's value label for its slider's position.
    void ShowRowValue(const overclock::OcRow& row);
    void SetPendingBaseClock(int mhz);

    // What a settings file writes, given the rows as they stand. A value
    // outside its row's range is left alone and named. With ask (a file the
    // user loads) a value outside the recommended window is confirmed first;
    // otherwise (a preset) it moves to the nearest recommended option.
    // Nothing when the file cannot be opened.
    std::optional<Job> PlanFile(int mode, const std::string& path, bool ask);
    // The same for a file's lines. Against the board's values (held), the
    // plan is what the file would write to the board as it stands: no row,
    // question or message changes.
    Job PlanLines(int mode, const platform::process::IntLines& lines, bool ask, const CurrentValues* held = nullptr);
    // "default.oc" as this page writes it from defaults.
    std::vector<long> DefaultLines(const overclock::OcSettingsFile::Defaults& defaults);
    // The board's defaults as it reads them now, at clock, and what the page
    // and the board can hold.
    overclock::OcSettingsFile::Defaults MeasuredDefaults(int clock);
    overclock::OcSettingsFile::Bounds DefaultBounds();
    // The recommended option of an item row nearest to index (on a tie, the
    // one towards toward); nothing when the row has none.
    std::optional<int> NearestRecommended(const overclock::OcRow& row, int index, int toward);
    std::vector<long> FileLines(const std::function<long(const overclock::OcRow&)>& valueOf) const;
    // Asks "Not recommended ..." about index while the row shows it. On
    // Cancel the row shows at once what the board holds (Apply's question),
    // or what it showed before (a Load's).
    bool Confirm(const overclock::OcRow& row, int index, bool apply);

    Outcome Run(const Job& job, const std::function<bool()>& stop);
    // Starts job on a worker slot: it takes the hardware-busy flag, writes, and
    // posts the outcome to done on this page.
    void StartJob(int slot, Job job, std::uint32_t pollMs, std::function<void(const Outcome&)> done);
    void ShowOutcome(const Outcome& outcome, const Job& job);
    const overclock::OcRow* RowOf(const RowWrite& write) const;
    // The row shows pos, the board's value, as its text says (an item's
    // option text when text is empty); it is known to hold it.
    void ShowKnown(const overclock::OcRow& row, int pos, const QString& text = {});
    // Every row the page has shown as the board holds it, and the clock and
    // Core Freq. from the base-clock row.
    void NoteKnownRows();
    void ShowClockFigures();

    CurrentValues ReadCurrentValues();
    void ShowCurrentValues(const CurrentValues& values);
    void RestoreRow(int item, int index);
    // Writes "default.oc" from the defaults read in the GUI thread's turn.
    void WriteDefaultOcFile(const overclock::OcSettingsFile::Defaults& defaults);
    void RefreshThreadProc(frame::WorkerThread& worker);
    // Whether one of this page's apply, preset or load workers runs.
    bool JobRunning();
    void ShowLiveValues(const LiveReading& reading);
    // The base clock alone, as it moves while this page's worker sets it.
    void ShowRampClock(int clock);
    void ApplyPresetGate(const PresetGate& gate, int clock);
    void ShowLock(bool locked);
    // After a preset or a load has enabled the presets again: the gate the worker read.
    void LockPresets(const Outcome& outcome);

    std::vector<const overclock::OcRow*> m_rows;
    std::map<int, CBitmapSlider*> m_sliders;
    std::map<int, CLabel*> m_labels;
    std::map<int, CxSkinButton*> m_buttons;
    QLineEdit* m_pEdit = nullptr;
    CMatrixStatic* m_pMatrix = nullptr;
    QLabel* m_pVrefIcon = nullptr;

    std::set<const overclock::OcRow*> m_heldRows;
    std::map<const overclock::OcRow*, KnownValue> m_known;
    // The CPU ratio last read, for Core Freq.
    float m_ratio = 0.0f;
    // The preset last chosen (at start: the stored mode, Default under the one-button lock).
    int m_chosenMode = -1;
    // "default.oc" from the board's defaults at set-up, for a run before the file is written.
    std::vector<long> m_defaultLines;
    bool m_oneButtonLocked = false;
    std::atomic<std::uint32_t> m_dwChangedRows{0};
    // False until the page has shown its start-up values.
    std::atomic<bool> m_bShowLiveValues{false};
    std::atomic<unsigned> m_refreshPasses{0};
    std::string m_strLoadFileName;
    std::string m_strLoadPathName;
    std::array<frame::WorkerThread, kSlotCount> m_threads;
};

// The page's pending base clock lives in the application object; a page run
// without one (its own tests) keeps it here.
std::atomic<int>& PendingBaseClock();
