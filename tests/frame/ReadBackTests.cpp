// A page draws a reading only when it was read: where a chip read failed, every
// control of the page shows again what it showed before the reading, in all
// that it shows (place, text, colour, picture, check, enabled, shown).
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "frame/BitmapSlider.h"
#include "frame/ReadBack.h"
#include "frame/Statics.h"
#include "hw/HardwareLock.h"

namespace {

// A 4×4 pixmap of one colour: `Shows` reads only its pixel (0,0), so the green picture and the red
// one give different texts.
QPixmap Filled(Qt::GlobalColor color)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(color);
    return pixmap;
}

// All a control shows, as one text.
QString Shows(QWidget& control)
{
    // Builds one text from whatever kinds the control answers to through `qobject_cast`, so
    // comparing two texts of the same control catches a change in any property listed for that
    // kind.
    QString shows = QStringLiteral("enabled=%1 hidden=%2").arg(control.isEnabled()).arg(control.isHidden());
    if (auto* slider = qobject_cast<CBitmapSlider*>(&control))
        shows += QStringLiteral(" range=%1..%2 pos=%3").arg(slider->GetRangeMin()).arg(slider->GetRangeMax()).arg(slider->GetPos());
    if (auto* button = qobject_cast<QPushButton*>(&control)) shows += QStringLiteral(" checked=%1").arg(button->isChecked());
    if (auto* label = qobject_cast<CLabel*>(&control)) shows += QStringLiteral(" colour=%1").arg(label->TextColor());
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        shows += QStringLiteral(" text=") + label->text();
        // A picture adds to the text only when set. Its first pixel stands for the whole fill,
        // since `Filled` makes pictures of a single colour.
        if (!label->pixmap().isNull()) shows += QStringLiteral(" picture=%1").arg(label->pixmap().toImage().pixel(0, 0));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) shows += QStringLiteral(" text=") + edit->text();
    if (auto* matrix = qobject_cast<CMatrixStatic*>(&control)) shows += QStringLiteral(" text=") + matrix->Text();
    if (auto* digits = qobject_cast<CDigiStatic*>(&control)) shows += QStringLiteral(" text=") + digits->Text();
    return shows;
}

// A page with a control of each kind twice: one enabled and shown, one
// disabled and hidden; and a reading that changes all each one shows.
struct PageOfEveryKind {
    QWidget page;
    // Kept parallel with `changes`: `Add` pushes one entry to each, so index n in both refers to
    // the same control.
    std::vector<QWidget*> controls;
    std::vector<std::function<void()>> changes;

    PageOfEveryKind()
    {
        // Two passes. The first pass leaves its controls enabled and shown, the second disabled
        // and hidden. The button's check follows `enabled` too, so the two buttons start opposite.
        for (const bool enabled : {true, false}) {
            auto* slider = new CBitmapSlider(&page);
            slider->SetRange(0, 10);
            slider->SetPos(3);
            Add(slider, [slider] {
                slider->SetRange(0, 20);
                slider->SetPos(17);
            });
            auto* button = new QPushButton(QStringLiteral("On"), &page);
            button->setCheckable(true);
            button->setChecked(enabled);
            Add(button, [button] { button->setChecked(!button->isChecked()); });
            auto* label = new QLabel(QStringLiteral("1.200 V"), &page);
            label->setPixmap(Filled(Qt::green));
            Add(label, [label] { label->setPixmap(Filled(Qt::red)); });
            auto* text = new QLabel(QStringLiteral("1.200 V"), &page);
            Add(text, [text] { text->setText(QStringLiteral("0.000 V")); });
            auto* skinned = new CLabel(&page);
            skinned->SetText(QStringLiteral("133 MHz"));
            skinned->SetTextColor(RGB(0, 128, 255));
            Add(skinned, [skinned] {
                skinned->SetText(QStringLiteral("0 MHz"));
                skinned->SetTextColor(RGB(255, 0, 0));
            });
            auto* edit = new QLineEdit(QStringLiteral("2926"), &page);
            Add(edit, [edit] { edit->setText(QStringLiteral("0")); });
            auto* matrix = new CMatrixStatic(&page);
            matrix->SetText(QStringLiteral("GAME"));
            Add(matrix, [matrix] { matrix->SetText(QStringLiteral("OFF")); });
            auto* digits = new CDigiStatic(&page);
            digits->SetText(QStringLiteral("45"));
            Add(digits, [digits] { digits->SetText(QStringLiteral("0")); });
            // Each pass calls `Add` exactly eight times, so the last eight controls are this
            // pass's. Adding a kind means changing this count.
            for (std::size_t n = controls.size() - 8; n < controls.size(); ++n) {
                controls[n]->setEnabled(enabled);
                controls[n]->setHidden(!enabled);
            }
        }
    }
    void Add(QWidget* control, std::function<void()> change)
    {
        controls.push_back(control);
        // The reading also turns each control's enabled and shown state over.
        changes.push_back([control, change = std::move(change)] {
            change();
            control->setEnabled(!control->isEnabled());
            control->setHidden(!control->isHidden());
        });
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (QWidget* control : controls) shown.push_back(Shows(*control).toStdString());
        return shown;
    }
    // Applies every change first, then, if `fails`, counts a failed chip read through `hw`. That
    // count is what `ReadAndShow` is checked to react to after the reading has run.
    void Read(bool fails)
    {
        for (const auto& change : changes) change();
        if (fails) hw::CountFailedChipRead();
    }
};

}  // namespace

TEST(ReadBack, AFailedReadingPutsBackAllEveryControlShowed)
{
    PageOfEveryKind page;
    const std::vector<std::string> before = page.Shown();
    // A failed reading makes `ReadAndShow` return false, and every text must match the one taken
    // before, though each control was changed.
    EXPECT_FALSE(frame::ReadAndShow(page.page, [&page] { page.Read(true); }));
    const std::vector<std::string> after = page.Shown();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t n = 0; n < before.size(); ++n) EXPECT_EQ(after[n], before[n]) << "control " << n;

    // A reading that was read is drawn as read.
    EXPECT_TRUE(frame::ReadAndShow(page.page, [&page] { page.Read(false); }));
    const std::vector<std::string> drawn = page.Shown();
    // The second reading starts from the put-back state. It sets values unlike the starting ones,
    // toggles the buttons' checks and flips enabled and hidden, so each text differs from
    // `before`.
    for (std::size_t n = 0; n < before.size(); ++n) EXPECT_NE(drawn[n], before[n]) << "control " << n;
}
