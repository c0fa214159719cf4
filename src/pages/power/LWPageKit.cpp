#include "pages/power/LWPageKit.h"

#include <algorithm>
#include <cmath>

#include "board/BoardText.h"

namespace lw_page {

namespace {
// The main window's page area is 590 x 404 pixels; the pages' templates are
// about 400 x 283 dialog units.
constexpr double kScaleX = 590.0 / 400.0;
constexpr double kScaleY = 404.0 / 283.0;
// The original layout's pixels per dialog unit (its 8-point template font).
constexpr double kOriginalX = 1.5;
constexpr double kOriginalY = 1.625;
// A line of the page font needs this many pixels whatever the template gives it.
constexpr int kMinTextHeight = 16;
// The pages' text size: their rows are close together.
constexpr int kFontPoints = 8;

int Scaled(double value) { return static_cast<int>(std::lround(value)); }

// The template's places were made for a narrower font: a text that does not
// fit grows its label away from the side it is aligned to, and where that is
// not enough towards it too, but only into free space, never into the box of
// another label on its line (what still does not fit is drawn smaller, and
// only then elided, as the label draws it).
void FitText(CLabel& label)
{
    const int needed = label.fontMetrics().horizontalAdvance(label.text()) + 2;
    if (needed <= label.width()) return;
    QRect where = label.geometry();
    int leftmost = 0;
    int rightmost = label.parentWidget() ? label.parentWidget()->width() - 1 : where.right();
    if (label.parentWidget()) {
        for (CLabel* other : label.parentWidget()->findChildren<CLabel*>(Qt::FindDirectChildrenOnly)) {
            const QRect box = other->geometry();
            if (other == &label || box.bottom() < where.top() || box.top() > where.bottom()) continue;
            if (box.right() < where.left()) leftmost = std::max(leftmost, box.right() + 3);
            else if (box.left() > where.right()) rightmost = std::min(rightmost, box.left() - 3);
        }
    }
    if (label.alignment() & Qt::AlignRight) {
        where.setLeft(std::max(leftmost, where.right() - needed + 1));
        if (where.width() < needed) where.setRight(std::min(rightmost, where.left() + needed - 1));
    } else if (label.alignment() & Qt::AlignHCenter) {
        where.adjust(-(needed - where.width()) / 2, 0, (needed - where.width() + 1) / 2, 0);
        where.setLeft(std::max(leftmost, where.left()));
        where.setRight(std::min(rightmost, where.right()));
    } else {
        where.setRight(std::min(rightmost, where.left() + needed - 1));
        if (where.width() < needed) where.setLeft(std::max(leftmost, where.right() - needed + 1));
    }
    label.setGeometry(where);
}
}  // namespace

QRect Place(int x, int y, int width, int height)
{
    return {Scaled(x * kScaleX), Scaled(y * kScaleY), Scaled(width * kScaleX), Scaled(height * kScaleY)};
}

QRect PlacePixels(int x, int y, int width, int height)
{
    return {Scaled(x * kScaleX / kOriginalX), Scaled(y * kScaleY / kOriginalY), width, height};
}

void SizePage(CBitmapDialog& page)
{
    page.resize(590, 404);
    page.SetTemplateFont(kFontPoints);
    // A condensed face where the desktop has one: the rows lie close together.
    QFont font = page.font();
    font.setStretch(QFont::SemiCondensed);
    page.setFont(font);
}

void Labels::Create(CBitmapDialog& page, std::initializer_list<StaticText> table)
{
    for (const StaticText& entry : table) {
        auto* label = new CLabel(&page, entry.id);
        QRect where = Place(entry.x, entry.y, entry.width, entry.height);
        if (where.height() < kMinTextHeight) {
            where.adjust(0, -(kMinTextHeight - where.height()) / 2, 0, 0);
            where.setHeight(kMinTextHeight);
        }
        label->setGeometry(where);
        const Qt::Alignment horizontal = entry.align == Align::Right    ? Qt::AlignRight
                                         : entry.align == Align::Center ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignVCenter);
        label->SetTextColor(kCaptionWhite);
        label->SetText(QString::fromUtf8(entry.text));
        FitText(*label);
        page.SetDlgItem(entry.id, label);
        m_labels[entry.id] = label;
    }
}

CLabel* Labels::Get(int id) const
{
    const auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : it->second;
}

CLabel& Labels::operator[](int id) const { return *m_labels.at(id); }

void Labels::SetText(int id, const std::string& text)
{
    if (CLabel* label = Get(id)) {
        label->SetText(Text(text));
        FitText(*label);
    }
}

void Labels::SetColor(std::initializer_list<int> ids, COLORREF color)
{
    for (int id : ids)
        if (CLabel* label = Get(id)) label->SetTextColor(color);
}

void Labels::Show(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CLabel* label = Get(id)) label->setVisible(show);
}

CxSkinButton* CreateButton(CBitmapDialog& page, int id, const QRect& where, const QString& skinBase)
{
    auto* button = new CxSkinButton(&page, id);
    button->setGeometry(where);
    button->SetSkin(skinBase + QStringLiteral("_Default.bmp"), skinBase + QStringLiteral("_Down.bmp"),
                    skinBase + QStringLiteral("_Over.bmp"), skinBase + QStringLiteral("_Disable.bmp"));
    page.SetDlgItem(id, button);
    return button;
}

void ModeButtons::Create(CBitmapDialog& page)
{
    static const char* const kSkins[3] = {"Default", "Optimize", "Max Power Saving"};
    for (int mode = 0; mode < 3; ++mode) {
        const QString base = QStringLiteral("Image\\Default\\Function_BN\\") + QString::fromLatin1(kSkins[mode]);
        CxSkinButton* button = CreateButton(page, kModeButtons[static_cast<std::size_t>(mode)],
                                            Place(130 * mode, 0, 129, 14), base);
        button->SetCheckButton(true);
        m_buttons[static_cast<std::size_t>(mode)] = button;
    }
}

void ModeButtons::ShowMode(int mode)
{
    if (mode < 0 || mode > 2) return;
    for (int other = 0; other < 3; ++other) Button(other)->setChecked(other == mode);
}

void ModeButtons::SetEnabled(bool enabled)
{
    for (CxSkinButton* button : m_buttons) button->setEnabled(enabled);
}

void ModeButtons::Show(bool show)
{
    for (CxSkinButton* button : m_buttons) button->setVisible(show);
}

int ModeButtons::CheckedMode() const
{
    for (int mode = 0; mode < 3; ++mode)
        if (Button(mode)->isChecked()) return mode;
    return -1;
}

void StyleEnergyFigures(Labels& labels)
{
    for (int id : {1149, 1241, 1242, 1220}) labels[id].SetFontSize(10).SetFontBold(true);
    for (int id : {1150, 1243, 1244, 1221}) labels[id].SetFontSize(10).SetTextColor(kTitleGreen).SetFontBold(true);
}

bool ClaimHardware(std::uint32_t waitMs, frame::WorkerThread& worker, const std::atomic<bool>& stopped)
{
    if (stopped || !frame::HardwareBusy().Claim(waitMs, &worker)) return false;
    if (!stopped) return true;
    frame::HardwareBusy().Release();
    return false;
}

std::string WattHours(double value) { return board::Format("%2.1f Wh", value); }

std::string SavedPowerText(double watts) { return board::Format("%2.1f W", watts); }

QString Text(const std::string& text) { return QString::fromUtf8(text.c_str()); }

}  // namespace lw_page
