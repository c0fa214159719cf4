#pragma once

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "frame/BitmapDialog.h"

class TStackedPage;
class TStackedDialog;

// One record per page in the host's list.
class TStackedPageHelper {
public:
    TStackedPageHelper() = default;
    TStackedPageHelper(const TStackedPageHelper& other) { *this = other; }
    TStackedPageHelper& operator=(const TStackedPageHelper& other)
    {
        if (this != &other) {
            m_bCreated = other.m_bCreated;
            m_bActive = other.m_bActive;
            m_nId = other.m_nId;
            m_pPage = other.m_pPage;
            m_nUser1 = other.m_nUser1;
            m_nUser2 = other.m_nUser2;
            m_nUser3 = other.m_nUser3;
        }
        return *this;
    }
    TStackedPage* GetPage() const { return m_pPage; }

    bool m_bCreated = false;
    bool m_bActive = false;
    unsigned m_nId = 0;
    TStackedPage* m_pPage = nullptr;
    TStackedDialog* m_pOwner = nullptr;
    int m_nUser1 = 0;
    int m_nUser2 = 0;
    int m_nUser3 = 0;
};

// The base of every page: a child dialog shown in the host's page area. Enter
// and Escape never end a page.
class TStackedPage : public CBitmapDialog {
    Q_OBJECT
public:
    // Pages are laid out for the main window's font.
    static constexpr int kPageFontPoints = 9;
    explicit TStackedPage(unsigned templateId, QWidget* parent = nullptr);
    ~TStackedPage() override;

    virtual void OnSetActive() {}
    // What the page shows of the board's settings, read again: the BIOS items,
    // modes and values that another page, a profile or a file may have written
    // since the page last showed them. Rows the user moved and has not applied
    // keep the user's value and colour. The default shows nothing of the kind.
    virtual void ShowHeldValues() {}
    // The page comes forward (its host shows it): OnSetActive, then
    // ShowHeldValues, both in the GUI thread's hardware turn, so that what
    // Apply and Load compare with is what the board holds now.
    void ComeForward();
    virtual void OnKillActive() {}
    virtual void OnCreatePage() {}
    virtual void OnDestroyPage() {}
    // The driver is lost: a write the page has taken from the user but not
    // begun (one waiting for a reading that will not come) will never be
    // made, and the page names it as not written. The default has none.
    virtual void OnDriverLost() {}
    // The driver's loss is told to the page: its poll timers stop for good,
    // then OnDriverLost.
    void TellDriverLost();

    // A command to the window that hosts the page (the main window).
    bool SendCommandToParent(int id);

    // A page sets itself up on the GUI thread while workers (its own, other
    // pages') read and write the same board: its set-up (OnInitDialog) and its
    // coming forward (OnSetActive) read the board only in the hardware turn,
    // waiting for it up to this often.
    static constexpr std::uint32_t kSetUpWaitMs = 10;

protected:
    // A timer of the page whose ticks lead to readings of the board (its
    // polls, see frame::WorkerThread): tick runs on each timeout while the
    // driver serves. From the driver's loss on no tick runs, and once the loss
    // is told the timer stops for good.
    void ConnectPollTimer(QTimer& timer, std::function<void()> tick);

    bool OnInitDialog() override;
    bool RunInitDialog() override;
    void accept() override {}
    void reject() override {}
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<QPointer<QTimer>> m_pollTimers;
};

// The page host: keeps the pages in the order they were added, creates a
// page's window on request through CreatePage and shows one page at a time at
// the top-left corner of a hidden placeholder control.
class TStackedDialog : public CBitmapDialog {
    Q_OBJECT
public:
    TStackedDialog(unsigned placeholderId, unsigned templateId, QWidget* parent = nullptr);
    ~TStackedDialog() override;

    void SetPlaceholderId(unsigned id) { m_nPlaceholderId = id; }
    unsigned PlaceholderId() const { return m_nPlaceholderId; }

    // nullptr when the factory has no page class for nId.
    TStackedPageHelper* AddPage(unsigned nId, int nUser1 = 0, int nUser2 = 0, int nUser3 = 0);
    TStackedPageHelper* FindPage(unsigned nId);
    void SetActivePage(unsigned nId);
    void DestroyAllPages();
    std::size_t PageCount() const { return m_Pages.size(); }
    // The shown page's record, or nullptr.
    TStackedPageHelper* ActivePage();
    // Tells every page made so far that the driver is lost: every poll of
    // the process is asked to stop, each page's poll timers stop, and each
    // page names the writes it will never make.
    void TellPagesDriverLost();

protected:
    virtual TStackedPage* CreatePage(unsigned nId) = 0;
    virtual void OnPageChanged(unsigned nId, bool bActivated) = 0;
    bool OnInitDialog() override;
    void OnDestroy();

private:
    void Activate(TStackedPageHelper& helper);
    void Deactivate(TStackedPageHelper& helper);
    void Destroy(TStackedPageHelper& helper);

    unsigned m_nPlaceholderId;
    std::list<TStackedPageHelper> m_Pages;
};
