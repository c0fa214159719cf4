/*
 * Lets a page draw board readings only when they succeeded, and counts write actions whose outcome
 * is still to be told. ReadAndShow snapshots every control, runs the reading under a ReadCheck,
 * and puts the snapshot back when a chip read failed or the driver was lost. PostWriteOutcome
 * carries its hold through a posted GUI call, keeping WriteOutcomeAwaited true until the outcome
 * has run.
 */
#include "frame/ReadBack.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <atomic>

#include "frame/AskShowing.h"
#include "frame/ModeWrites.h"
#include "frame/BitmapSlider.h"
#include "hw/HardwareLock.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/GuiHandOver.h"

namespace frame {

// Remembers the failed-read count at construction; Read compares against it, so only failures
// after this point count.
ReadCheck::ReadCheck() : m_failedBefore(hw::FailedChipReads()) {}

bool ReadCheck::Read() const
{
    return hw::FailedChipReads() == m_failedBefore && !platform::driver::DriverLost();
}

ShownControls::ShownControls(QWidget& page)
{
    // Parents before their children, so that enabling puts back each one's own state.
    for (QWidget* control : page.findChildren<QWidget*>()) {
        Shown shown;
        shown.control = control;
        shown.disabled = control->testAttribute(Qt::WA_Disabled);
        shown.hidden = control->isHidden();
        // Range and place are kept only for a CBitmapSlider; for other controls min, max and pos
        // stay zero and PutBack never reads them.
        if (auto* slider = qobject_cast<CBitmapSlider*>(control)) {
            shown.min = slider->GetRangeMin();
            shown.max = slider->GetRangeMax();
            shown.pos = slider->GetPos();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            shown.checkable = button->isCheckable();
            shown.checked = button->isChecked();
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            shown.hasText = true;
            shown.text = label->text();
            if (auto* skinned = qobject_cast<CLabel*>(control)) shown.color = skinned->TextColor();
            shown.pixmap = label->pixmap();
            shown.hasPixmap = !shown.pixmap.isNull();
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            shown.hasText = true;
            shown.text = edit->text();
        } else if (auto* matrix = qobject_cast<CMatrixStatic*>(control)) {
            shown.hasText = true;
            shown.text = matrix->Text();
        } else if (auto* digits = qobject_cast<CDigiStatic*>(control)) {
            shown.hasText = true;
            shown.text = digits->Text();
        }
        m_shown.push_back(std::move(shown));
    }
}

void ShownControls::PutBack() const
{
    for (const Shown& shown : m_shown) {
        QWidget* control = shown.control;
        // A control deleted since the snapshot has a null QPointer and is passed over.
        if (!control) continue;
        if (auto* slider = qobject_cast<CBitmapSlider*>(control)) {
            // Each value is written only when it differs, so unchanged controls get no set calls.
            if (slider->GetRangeMin() != shown.min || slider->GetRangeMax() != shown.max)
                slider->SetRange(shown.min, shown.max, false);
            if (slider->GetPos() != shown.pos) slider->SetPos(shown.pos);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && shown.checkable) {
            // Signals are blocked, so restoring the check state runs no toggled or clicked
            // handler.
            const QSignalBlocker quiet(button);
            button->setChecked(shown.checked);
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            if (auto* skinned = qobject_cast<CLabel*>(control)) {
                if (skinned->TextColor() != shown.color) skinned->SetTextColor(shown.color);
                if (skinned->text() != shown.text) skinned->SetText(shown.text);
            } else if (label->text() != shown.text) {
                label->setText(shown.text);
            }
            // Pictures are compared by cache key; only a picture present at snapshot time is put
            // back, so one added since stays.
            if (shown.hasPixmap && label->pixmap().cacheKey() != shown.pixmap.cacheKey()) label->setPixmap(shown.pixmap);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (edit->text() != shown.text) edit->setText(shown.text);
        } else if (auto* matrix = qobject_cast<CMatrixStatic*>(control)) {
            if (matrix->Text() != shown.text) matrix->SetText(shown.text);
        } else if (auto* digits = qobject_cast<CDigiStatic*>(control)) {
            if (digits->Text() != shown.text) digits->SetText(shown.text);
        }
        if (control->testAttribute(Qt::WA_Disabled) != shown.disabled) control->setEnabled(!shown.disabled);
        if (control->isHidden() != shown.hidden) control->setHidden(shown.hidden);
    }
}

bool ReadAndShow(QWidget& page, const std::function<void()>& readAndShow)
{
    const ShownControls shown(page);
    const ReadCheck check;
    readAndShow();
    // Example: a chip read fails inside readAndShow, the failure count rises, Read is false, every
    // control shows its snapshot again and the function returns false.
    if (check.Read()) return true;
    shown.PutBack();
    return false;
}

namespace {

std::atomic<int> g_outcomesAwaited{0};

}  // namespace

WriteOutcomeHold HoldWriteOutcome() { return HoldCounted(g_outcomesAwaited); }

bool WriteOutcomeAwaited() { return g_outcomesAwaited.load() > 0; }

void PostWriteOutcome(QObject* page, WriteOutcomeHold hold, std::function<void()> outcome)
{
    // Handed over through the application, which takes posted calls after the
    // driver's loss too (a page drops what is posted to it then: readings).
    QObject* receiver = QCoreApplication::instance();
    // With no application there is nowhere to post, so the outcome is never run and its hold is
    // released when the arguments go.
    if (!receiver) return;
    // The page is held by QPointer, so a page deleted before the call runs gets nothing; the hold
    // lives in the closures until they are gone.
    platform::ui::PostToGui(receiver, [page = QPointer<QObject>(page), hold = std::move(hold), outcome = std::move(outcome)] {
        // Told once any question open now has been answered; the hold goes with it.
        if (page) AfterQuestions(page, [hold, outcome] { outcome(); });
    });
}

}  // namespace frame
