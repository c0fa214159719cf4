#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame/BitmapSlider.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"

// What the two memory-timing pages share: rows of name, value, "-" button,
// slider and "+" button laid out from their template, the Auto/Manual
// switches, the Save/Load/Apply buttons and their skins, the timing-file
// dialogs, and Apply's BIOS writes under the hardware lock.
class CTimingPage : public TStackedPage {
    Q_OBJECT
public:
    static constexpr int IDC_SAVE = 1021;
    static constexpr int IDC_LOAD = 1022;
    static constexpr int IDC_APPLY = 1041;
    static constexpr int IDC_CONFIG_SWITCH = 1042;
    static constexpr int IDC_CAPTION_CONFIG = 1099;
    static constexpr int kFirstSlider = 1700;

    // The template's 383 x 284 dialog units.
    static constexpr int kTemplateWidth = 383;
    static constexpr int kTemplateHeight = 284;

    // Where a row's controls stand, in dialog units.
    struct RowPlace {
        int nameId;
        const char* name;
        int valueId;
        int sliderId;
        int downId;
        int upId;
        int y;
        int nameX, nameWidth;
        int valueX, valueWidth;
        int downX, sliderX, upX;
    };
    struct RowControls {
        CLabel* name = nullptr;
        CLabel* value = nullptr;
        CxSkinButton* down = nullptr;
        CBitmapSlider* slider = nullptr;
        CxSkinButton* up = nullptr;
    };

    CTimingPage(unsigned templateId, QWidget* parent);
    ~CTimingPage() override;

    // The dialog-unit rectangle in this page's pixels. The timing pages keep
    // their template's own scale (the 8-point dialog font: 1.5 pixels a unit
    // across, 1.625 down), so that the whole template fits the main window
    // beside its menu.
    static QRect TemplateRect(int x, int y, int width, int height);

    CxSkinButton* Button(int id) const { return Item<CxSkinButton>(id); }
    CBitmapSlider* Slider(int id) const { return Item<CBitmapSlider>(id); }
    CLabel* Label(int id) const { return Item<CLabel>(id); }

protected:
    RowControls CreateRow(const RowPlace& place);
    CxSkinButton* CreateSwitch(int id, int x, int y);
    CLabel* CreateCaption(int id, const char* text, int x, int y, int width);
    CxSkinButton* CreatePushButton(int id, int x, int y, int width, int height);
    // Save, Load and Apply at their template places; Apply's id is the page's.
    void CreateFileButtons(int applyId = IDC_APPLY);

    // Background, Save/Load/Apply skins moved to their places (top edge at
    // buttonsY pixels), switch skins.
    void SkinPage(std::initializer_list<int> switches, int buttonsY = 400);
    void SkinRow(const RowControls& row);
    void SetCaptionStyle(CLabel* caption);
    void SetValueStyle(CLabel* value);

    // The file dialogs of Save and Load; the full path chosen, or nothing.
    std::optional<std::string> AskTimingFile(bool save);

    struct BiosWrite {
        int item;
        int value;
        // The Intel BIOSes keep the DRAM timings in bytes that no CMOS checksum
        // covers: moving a checksum for them would break it. The switches and
        // the AMD items lie under a checksum, which moves with them.
        bool fixChecksum = true;
        // What the page calls the setting, should it not be written.
        std::string name;
    };
    // Apply's writes: one hardware transaction, apart from every worker's chip
    // accesses (the page's own thread takes no busy flag). Then, once the lock
    // is let go, the reboot notice when every write landed; otherwise the
    // names of those that did not, and the page shows what CMOS holds (or,
    // where that cannot be read, keeps what it showed).
    //
    // A write whose request was in the driver's hands when it was lost is
    // named as possibly not written. Where CMOS cannot be read back, each
    // switch and row shows what the board is known to hold: the value written
    // where its write landed, else the value the page last read.
    void WriteBiosItems(const std::vector<BiosWrite>& writes);
    // BIOS setup item as the board holds it: read from CMOS, a reading that
    // was carried out kept as the board's last known value; while the page
    // draws what the board is known to hold (ShowKnownValues), that value,
    // and nothing is read.
    int HeldBiosItem(int item);
    // A write of item that landed: the board holds value now.
    void KnowBiosItem(int item, int value) { m_known[item] = static_cast<std::uint8_t>(value); }
    // ShowBiosValues from the values the board is known to hold, reading nothing.
    void ShowKnownValues();
    // The switches and rows as the BIOS items in CMOS hold them, but those
    // with a change of the user's waiting for Apply; a row the switch now
    // draws disabled drops its change, as when the user sets Auto.
    virtual void ShowBiosValues() = 0;

public:
    // Coming forward: the BIOS items as CMOS holds them now.
    void ShowHeldValues() override { ShowBiosValues(); }

protected:
    // The caption of a row, as the page shows it.
    std::string RowName(int row) const;
    std::string CaptionText(int id) const;

    static void EnableRow(const RowControls& row, bool enable);
    static void ShowRow(const RowControls& row, bool show);
    // Whether the row is drawn enabled (an Auto switch draws its rows
    // disabled): a load from a user's file and Apply never change a row drawn
    // disabled; only the BIOS's own values from "auto.timing" fill the rows a
    // switch has just set to Auto.
    bool RowOpen(int row) const;
    const RowControls& Row(int row) const { return m_rowControls[static_cast<std::size_t>(row)]; }

    // The page's commands: entering the page, Apply, Save, Load and the step
    // buttons of the rows; the rest go to the derived page.
    bool OnCommand(int id) override;
    virtual void WriteAutoTimingFile() = 0;
    virtual void OnApply() = 0;
    virtual void SaveTimingFile() = 0;
    virtual void OnLoad() = 0;
    // A row's slider was stepped, dragged or let go: show its value, mark it.
    virtual void OnRowTouched(int row) = 0;
    void OnStepDown(int row);
    void OnStepUp(int row);
    // Where a step of the row's "-" (-1) or "+" (+1) button goes from position;
    // the slider then clamps it to its range.
    virtual int StepTo(int row, int position, int step) const;
    // A slider of this page was dragged or let go (its own position counts).
    void OnSliderMoving(int id);

private:
    std::vector<RowControls> m_rowControls;  // in the order they were created
    std::map<int, int> m_known;              // BIOS item -> the value the board is known to hold
    bool m_showingKnown = false;
    int m_applyId = IDC_APPLY;
};
