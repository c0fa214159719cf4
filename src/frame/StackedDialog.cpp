#include "frame/StackedDialog.h"

#include <QEvent>
#include <QKeyEvent>

#include "frame/Workers.h"
#include "platform/driver/DriverPlatform.h"

TStackedPage::TStackedPage(unsigned templateId, QWidget* parent) : CBitmapDialog(templateId, parent)
{
    // Page templates are child windows without border, created disabled and hidden.
    setWindowFlags(Qt::Widget);
    SetTemplateFont(kPageFontPoints);
    setEnabled(false);
    hide();
}

TStackedPage::~TStackedPage() = default;

bool TStackedPage::OnInitDialog()
{
    Q_ASSERT(!isWindow());
    return true;
}

bool TStackedPage::RunInitDialog()
{
    frame::HardwareTurn turn(kSetUpWaitMs);
    return CBitmapDialog::RunInitDialog();
}

bool TStackedPage::event(QEvent* event)
{
    // Once the driver is lost every reading of the board has failed: what a
    // worker posts from then on is no reading, and is not drawn. (What a
    // write action tells of its writes comes through frame::PostWriteOutcome.)
    if (event->type() == QEvent::MetaCall && platform::driver::DriverLost()) return true;
    return CBitmapDialog::event(event);
}

void TStackedPage::ConnectPollTimer(QTimer& timer, std::function<void()> tick)
{
    m_pollTimers.emplace_back(&timer);
    connect(&timer, &QTimer::timeout, this, [&timer, tick = std::move(tick)] {
        // The loss may have been found by a request and not told yet.
        if (platform::driver::DriverLost()) {
            timer.stop();
            return;
        }
        tick();
    });
}

void TStackedPage::TellDriverLost()
{
    for (const QPointer<QTimer>& timer : m_pollTimers)
        if (timer) timer->stop();
    OnDriverLost();
}

void TStackedPage::ComeForward()
{
    frame::HardwareTurn turn(kSetUpWaitMs);
    OnSetActive();
    ShowHeldValues();
}

bool TStackedPage::SendCommandToParent(int id)
{
    auto* host = qobject_cast<CBitmapDialog*>(parentWidget());
    return host && host->SendCommand(id);
}

void TStackedPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape would end a dialog; a page never ends.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CBitmapDialog::keyPressEvent(event);
}

TStackedDialog::TStackedDialog(unsigned placeholderId, unsigned templateId, QWidget* parent)
    : CBitmapDialog(templateId, parent), m_nPlaceholderId(placeholderId)
{
}

TStackedDialog::~TStackedDialog()
{
    // The window is going: its pages go with it (the host's WM_DESTROY).
    OnDestroy();
}

bool TStackedDialog::OnInitDialog()
{
    return CBitmapDialog::OnInitDialog();
}

void TStackedDialog::OnDestroy()
{
    DestroyAllPages();
}

TStackedPageHelper* TStackedDialog::AddPage(unsigned nId, int nUser1, int nUser2, int nUser3)
{
    TStackedPage* page = CreatePage(nId);
    if (!page) return nullptr;  // no page class for this id (yet)

    TStackedPageHelper& helper = m_Pages.emplace_back();
    helper.m_nId = nId;
    helper.m_nUser1 = nUser1;
    helper.m_nUser2 = nUser2;
    helper.m_nUser3 = nUser3;
    helper.m_pOwner = this;
    helper.m_pPage = page;

    page->hide();
    page->Create(this);
    QWidget* placeholder = GetDlgItem(static_cast<int>(m_nPlaceholderId));
    Q_ASSERT(placeholder);
    if (placeholder) page->move(placeholder->geometry().topLeft());
    page->hide();
    page->setEnabled(true);
    page->OnCreatePage();
    helper.m_bCreated = true;
    return &helper;
}

TStackedPageHelper* TStackedDialog::FindPage(unsigned nId)
{
    for (TStackedPageHelper& helper : m_Pages)
        if (helper.m_nId == nId) return &helper;
    return nullptr;
}

TStackedPageHelper* TStackedDialog::ActivePage()
{
    for (TStackedPageHelper& helper : m_Pages)
        if (helper.m_bActive) return &helper;
    return nullptr;
}

void TStackedDialog::TellPagesDriverLost()
{
    frame::WorkerRegistry::Instance().StopPolls();
    for (TStackedPageHelper& helper : m_Pages)
        if (TStackedPage* page = helper.GetPage()) page->TellDriverLost();
}

void TStackedDialog::SetActivePage(unsigned nId)
{
    // A page opened after the driver is lost could only show failed readings.
    if (platform::driver::DriverLost()) return;
    TStackedPageHelper* target = nullptr;
    TStackedPageHelper* shown = nullptr;
    for (TStackedPageHelper& helper : m_Pages) {
        if (!target && helper.m_nId == nId) target = &helper;
        if (!shown && helper.m_bActive) shown = &helper;
    }
    if (shown) Deactivate(*shown);
    if (target) Activate(*target);
}

void TStackedDialog::Deactivate(TStackedPageHelper& helper)
{
    Q_ASSERT(helper.m_pPage && helper.m_bCreated);
    helper.m_pPage->OnKillActive();
    helper.m_pPage->hide();
    helper.m_bActive = false;
    OnPageChanged(helper.m_nId, false);
}

void TStackedDialog::Activate(TStackedPageHelper& helper)
{
    Q_ASSERT(helper.m_pPage && helper.m_bCreated);
    helper.m_pPage->show();
    helper.m_pPage->raise();
    helper.m_pPage->update();
    helper.m_pPage->ComeForward();
    helper.m_bActive = true;
    OnPageChanged(helper.m_nId, true);
}

void TStackedDialog::Destroy(TStackedPageHelper& helper)
{
    if (!helper.m_bCreated) return;
    helper.m_bCreated = false;
    helper.m_pPage->OnKillActive();
    helper.m_pPage->OnDestroyPage();
    helper.m_pPage->hide();
    delete helper.m_pPage;
    helper.m_pPage = nullptr;
}

void TStackedDialog::DestroyAllPages()
{
    for (TStackedPageHelper& helper : m_Pages) Destroy(helper);
    m_Pages.clear();
}
