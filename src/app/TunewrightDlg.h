#pragma once

#include <QIcon>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "app/PageIds.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/WaitCursor.h"

class QTimer;

class Mainboard;

// The main window: borderless and skinned, moved by its background, with the
// accordion menu on the left and one page at a time on the right.
class CTunewrightDlg : public TStackedDialog {
    Q_OBJECT
public:
    explicit CTunewrightDlg(QWidget* parent = nullptr);
    ~CTunewrightDlg() override;

    // Runs the window modally (its initialisation first).
    int DoModal();
    // Called once when the window is first shown.
    void SetOnShown(std::function<void()> onShown) { m_onShown = std::move(onShown); }
    // Queues the exit button's path (signals, start-up exit requests); a modal
    // dialog open over the window is closed first.
    void PostExit();
    bool HasEnded() const { return m_bEnded; }

    CxSkinButton* MenuButton(int id) const;
    // The framed area the skin gives the pages (client coordinates).
    QRect PageArea() const;
    // Closes every top-level window with this title (the launcher, "StartTunewright").
    static void CloseWindowTitled(const char* title);

    // The close and exit paths. An ending asked for while a mode's writes
    // run (an over-clocking preset, a power-saving mode) waits for them to
    // finish whole, the window painting meanwhile with the wait cursor and
    // taking no new clicks; a lost driver ends at once.
    void OnClose();
    void OnExit();
    // Whether an ending waits for a mode's writes.
    bool EndingWaits() const { return m_endResult.has_value() && !m_bEnded; }

    // Mode files.
    void LoadLWMode();
    void LoadOCMode();
    void SaveLWMode();
    void SaveOCMode();

    // Menu. An entry that needs the hardware while it is busy is carried out
    // once it is free (the latest page asked for wins); until then the lit
    // entry stays the shown page's.
    void OnMenuSystemInfo();
    void OnMenuOverclocking();
    void OnMenuLeafwatt();
    void OnMenuLwAdvanced();
    void OnMenuItem(int id);

    bool m_bSystemGroupOpen = true;
    bool m_bOcGroupOpen = true;
    bool m_bLwGroupOpen = true;
    bool m_bLwAdvancedOpen = false;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    TStackedPage* CreatePage(unsigned nId) override;
    void OnPageChanged(unsigned, bool) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void accept() override {}
    void reject() override {}

private:
    void LoadWindowSkin();
    void LoadTitleButtonSkins();
    void LoadMenuSkins();
    void InitMenuGroups();
    void ToggleSystemInfoGroup();
    void ToggleOverclockingGroup();
    void ToggleLeafwattGroup();
    void ToggleLwAdvancedGroup();
    void AddBoardPages();
    // The power-saving page carries out the modes the monitor page's buttons
    // choose: it is made at start-up wherever those buttons are shown.
    void AddModePage();

    void MoveButtons(int first, int last, int dy);
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    void SetCheck(int id, bool check);
    void SetChecks(std::initializer_list<int> checked, std::initializer_list<int> cleared);
    // Runs action in the GUI thread's hardware turn, now or once the hardware
    // is free (see frame::RunInGuiTurn); a menu click's own flip of its entry
    // waits with it.
    void InHardwareTurn(std::function<void()> action, const void* slot = nullptr);
    void SwitchToEntry(int id);
    // Shows page id, adding it first when missing; false when its page class is not built.
    bool ShowPage(unsigned id);
    void SendToPage(unsigned pageId, int command);
    void OnOtherCommand(int id);
    void OnRelay(int id);
    void EndRun(int result);
    void ExitOnceUnwound();
    // The exit (Accepted) or close (Rejected) path, once no mode's writes run.
    void EndAfterModeWrites(int result);
    void EndNow(int result);
    void LookAtWaitingEnd();

    Mainboard* Board() const;

    QIcon m_hIcon;
    std::function<void()> m_onShown;
    bool m_bShown = false;
    bool m_bEnded = false;
    // The ending asked for first, while it waits for a mode's writes.
    std::optional<int> m_endResult;
    // An ending that closes the boxes open over the window (signals, a lost
    // driver, the updater): boxes that open while it waits are closed too.
    bool m_bEndClosesBoxes = false;
    std::unique_ptr<QTimer> m_pEndWait;
    std::unique_ptr<CPersistentWaitCursor> m_pEndCursor;
    int m_nFlippedByClick = 0;  // the menu button whose click is being handled
};
