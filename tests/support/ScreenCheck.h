#pragma once

// What a user meets on a window as drawn: every visible control can be
// clicked at its centre and lies inside the area given to it, and no two
// visible texts are drawn over each other or cut off by their own box.

#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QImage>
#include <QTableWidget>

#include <cstdio>
#include <optional>

#include "frame/BitmapSlider.h"
#include "frame/Statics.h"

namespace screen_check {

// A widget's name in a finding: its class, its template id where it has one,
// and its text.
inline std::string Name(const QWidget* widget)
{
    std::string name = widget->metaObject()->className();
    int id = 0;
    if (auto* button = qobject_cast<const CxSkinButton*>(widget)) id = button->Id();
    else if (auto* label = qobject_cast<const CLabel*>(widget)) id = label->Id();
    else if (auto* slider = qobject_cast<const CBitmapSlider*>(widget)) id = slider->Id();
    if (id) name += " " + std::to_string(id);
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (!text.isEmpty()) name += " \"" + text.toStdString() + "\"";
    return name;
}

inline QRect RectIn(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Controls the user clicks: buttons (check buttons too), sliders, edit fields.
inline bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const CBitmapSlider*>(widget) ||
           qobject_cast<const QLineEdit*>(widget);
}

// Every visible control under scope, disabled ones too, that a click at its
// centre would not reach, or that sticks out of a widget it lies in; controls
// of page also out of area (window coordinates), the room given to the page.
inline std::vector<std::string> CoveredControls(QWidget* window, QWidget* scope, const QWidget* page = nullptr,
                                                const QRect& area = {})
{
    std::vector<std::string> found;
    for (QWidget* control : scope->findChildren<QWidget*>()) {
        if (!IsControl(control) || !control->isVisibleTo(window)) continue;
        if (control->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        const QRect rect = RectIn(control, window);
        QWidget* hit = window->childAt(rect.center());
        if (hit != control && !control->isAncestorOf(hit))
            found.push_back(Name(control) + " under " + (hit ? Name(hit) : std::string("nothing")));
        for (QWidget* outer = control->parentWidget(); outer && outer != window; outer = outer->parentWidget())
            if (!RectIn(outer, window).contains(rect))
                found.push_back(Name(control) + " sticks out of " + Name(outer));
        for (QWidget* other : scope->findChildren<QWidget*>()) {
            if (other <= control || !IsControl(other) || !other->isVisibleTo(window)) continue;
            if (control->isAncestorOf(other) || other->isAncestorOf(control)) continue;
            const QRect common = rect.intersected(RectIn(other, window));
            if (common.width() > 1 && common.height() > 1) found.push_back(Name(control) + " overlaps " + Name(other));
        }
        if (page && page->isAncestorOf(control) && !area.contains(rect)) found.push_back(Name(control) + " sticks out of the page area");
    }
    return found;
}

// Grids under scope that cut their cells off behind a scroll bar or leave
// an empty area beside or below them.
inline std::vector<std::string> IllFittingGrids(QWidget* window, QWidget* scope)
{
    std::vector<std::string> found;
    for (QTableView* grid : scope->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window)) continue;
        const std::string name = Name(grid);
        if (grid->horizontalScrollBar()->isVisibleTo(window)) found.push_back(name + " scrolls sideways");
        if (grid->verticalScrollBar()->isVisibleTo(window)) found.push_back(name + " scrolls up and down");
        int width = grid->verticalHeader()->isVisibleTo(window) ? grid->verticalHeader()->width() : 0;
        for (int column = 0; column < grid->model()->columnCount(); ++column) width += grid->columnWidth(column);
        int height = grid->horizontalHeader()->isVisibleTo(window) ? grid->horizontalHeader()->height() : 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) height += grid->rowHeight(row);
        const QRect inside = grid->contentsRect();
        if (inside.width() - width > 4) found.push_back(name + " leaves an empty area beside its columns");
        if (inside.height() - height > 4) found.push_back(name + " leaves an empty area below its rows");
    }
    return found;
}

struct DrawnText {
    const QWidget* owner;
    QRect rect;  // window coordinates, as drawn (clipped to its box)
};

// Where a label draws its text inside its own box: the full text rectangle,
// the text's advance wide and its lines high (it may stick out of the box, to
// be cut there).
inline QRect LabelTextRect(const QLabel& label)
{
    const QRect box = label.contentsRect();
    auto* own = qobject_cast<const CLabel*>(&label);
    const QString text = own ? own->ShownText() : label.text();
    const QFontMetrics metrics = own ? QFontMetrics(own->ShownFont()) : label.fontMetrics();
    if (label.wordWrap())
        return metrics.boundingRect(box, static_cast<int>(label.alignment()) | Qt::TextWordWrap, text);
    QSize size(0, 0);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        size.setWidth(std::max(size.width(), metrics.horizontalAdvance(line)));
        size.rheight() += metrics.height();
    }
    return QStyle::alignedRect(label.layoutDirection(), label.alignment(), size, box);
}

// The visible texts under scope as drawn; a text longer than its box, or
// drawn past a widget it lies in, is a finding of its own.
inline std::vector<DrawnText> VisibleTexts(QWidget* window, QWidget* scope, std::vector<std::string>& cut)
{
    std::vector<DrawnText> texts;
    for (QLabel* label : scope->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        const QRect text = LabelTextRect(*label);
        if (!label->contentsRect().contains(text))
            cut.push_back(Name(label) + " needs " + std::to_string(text.width()) + "x" + std::to_string(text.height()) +
                          ", has " + std::to_string(label->contentsRect().width()) + "x" +
                          std::to_string(label->contentsRect().height()));
        QRect drawn = text.intersected(label->rect()).translated(label->mapTo(window, QPoint(0, 0)));
        for (QWidget* outer = label->parentWidget(); outer && outer != window; outer = outer->parentWidget()) {
            const QRect clip = RectIn(outer, window);
            if (!clip.contains(drawn)) cut.push_back(Name(label) + " is cut by " + Name(outer));
            drawn = drawn.intersected(clip);
        }
        if (!drawn.isEmpty()) texts.push_back({label, drawn});
    }
    for (CXPGroupBox* group : scope->findChildren<CXPGroupBox*>()) {
        if (!group->isVisibleTo(window) || group->Caption().isEmpty()) continue;
        QFont bold = group->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const QRect caption(8, 0, metrics.horizontalAdvance(group->Caption()) + 6, metrics.height());
        texts.push_back({group, caption.translated(group->mapTo(window, QPoint(0, 0)))});
    }
    return texts;
}

// Pairs of visible texts drawn over each other (rectangles that merely touch
// do not count), and texts cut off.
inline std::vector<std::string> OverlappingTexts(QWidget* window, QWidget* scope)
{
    std::vector<std::string> found;
    const std::vector<DrawnText> texts = VisibleTexts(window, scope, found);
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const QRect common = texts[i].rect.intersected(texts[j].rect);
            if (common.width() > 1 && common.height() > 1)
                found.push_back(Name(texts[i].owner) + " over " + Name(texts[j].owner));
        }
    return found;
}

// Visible texts drawn shorter than they are: a label elided even in the
// smallest font, a grid cell whose text is wider than its room.
inline std::vector<std::string> ShortenedTexts(QWidget* window, QWidget* scope)
{
    std::vector<std::string> found;
    for (CLabel* label : scope->findChildren<CLabel*>())
        if (label->isVisibleTo(window) && label->ShownText() != label->text())
            found.push_back(Name(label) + " drawn as \"" + label->ShownText().toStdString() + "\": needs " +
                            std::to_string(QFontMetrics(label->ShownFont()).horizontalAdvance(label->text())) +
                            " pixels in the smallest font, has " + std::to_string(label->contentsRect().width()));
    for (CGridCtrl* grid : scope->findChildren<CGridCtrl*>()) {
        if (!grid->isVisibleTo(window)) continue;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString text = grid->GetItemText(r, c);
                if (QFontMetrics(grid->CellFont(r, c)).horizontalAdvance(text) > grid->CellTextRoom(c))
                    found.push_back(Name(grid) + " cell \"" + text.toStdString() + "\" cut");
            }
    }
    return found;
}

// WCAG contrast of two colours (1 to 21).
inline double Luminance(const QColor& color)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}
inline double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline constexpr double kLeastContrast = 4.5;

// The contrast a text of colour has on the pixels of area in picture: the
// tenth lowest percent of its pixels may be a line or a dot of the picture.
inline double ContrastOn(const QImage& picture, const QRect& area, const QColor& color)
{
    std::vector<double> contrasts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) contrasts.push_back(Contrast(color, picture.pixelColor(x, y)));
    if (contrasts.empty()) return 21.0;
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts[contrasts.size() / 10];
}

inline std::string ColorName(const QColor& color) { return color.name().toStdString(); }

// Visible texts under scope whose contrast against what they are drawn on is
// below 4.5:1: labels and group captions against the window as drawn without
// them, grid cells against their cells.
inline std::vector<std::string> PoorContrast(QWidget* window, QWidget* scope)
{
    std::vector<std::string> found;
    auto report = [&](const QWidget* owner, const QString& text, double contrast, const QColor& color) {
        if (contrast >= kLeastContrast) return;
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.2f", contrast);
        found.push_back(Name(owner) + " \"" + text.left(40).toStdString() + "\" in " + ColorName(color) + " has " +
                        figure + ":1");
    };
    struct Text {
        QWidget* owner;
        QString text;
        QRect rect;  // window coordinates
        QColor color;
        std::optional<QColor> fill;  // drawn on its own background
    };
    std::vector<Text> texts;
    std::vector<QWidget*> hidden;
    std::vector<std::pair<CXPGroupBox*, QString>> captions;
    for (QLabel* label : scope->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() || !label->pixmap().isNull() ||
            label->textFormat() == Qt::RichText)
            continue;
        QRect drawn = LabelTextRect(*label).intersected(label->contentsRect()).translated(label->mapTo(window, QPoint(0, 0)));
        for (QWidget* outer = label->parentWidget(); outer && outer != window; outer = outer->parentWidget())
            drawn = drawn.intersected(RectIn(outer, window));
        if (drawn.isEmpty()) continue;
        const QPalette::ColorGroup group = label->isEnabled() ? QPalette::Active : QPalette::Disabled;
        Text text{label, label->text(), drawn, label->palette().color(group, label->foregroundRole()), std::nullopt};
        if (label->autoFillBackground()) text.fill = label->palette().color(group, label->backgroundRole());
        else hidden.push_back(label);
        texts.push_back(text);
    }
    for (CXPGroupBox* group : scope->findChildren<CXPGroupBox*>()) {
        if (!group->isVisibleTo(window) || group->Caption().isEmpty()) continue;
        QFont bold = group->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const QRect caption(8 + 3, 0, metrics.horizontalAdvance(group->Caption()), metrics.height());
        texts.push_back({group, group->Caption(), caption.translated(group->mapTo(window, QPoint(0, 0))),
                         ColorFromRef(group->CaptionTextColor()), std::nullopt});
        captions.emplace_back(group, group->Caption());
    }
    // The window as drawn without those texts.
    for (QWidget* widget : hidden) widget->setVisible(false);
    for (auto& [group, caption] : captions) group->SetCaption(QString());
    const QImage background = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (auto& [group, caption] : captions) group->SetCaption(caption);
    for (QWidget* widget : hidden) widget->setVisible(true);
    const qreal ratio = background.devicePixelRatio();
    for (const Text& text : texts) {
        const double contrast = text.fill ? Contrast(text.color, *text.fill)
                                          : ContrastOn(background,
                                                       QRect(QPoint(qRound(text.rect.left() * ratio), qRound(text.rect.top() * ratio)),
                                                             QPoint(qRound(text.rect.right() * ratio), qRound(text.rect.bottom() * ratio))),
                                                       text.color);
        report(text.owner, text.text, contrast, text.color);
    }
    for (CGridCtrl* grid : scope->findChildren<CGridCtrl*>()) {
        if (!grid->isVisibleTo(window)) continue;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem* cell = grid->item(r, c);
                if (!cell || cell->text().trimmed().isEmpty()) continue;
                const QColor color = cell->data(Qt::ForegroundRole).isValid() ? cell->foreground().color()
                                                                              : grid->palette().color(QPalette::Text);
                const QColor fill = cell->data(Qt::BackgroundRole).isValid() ? cell->background().color()
                                                                             : grid->palette().color(QPalette::Base);
                report(grid, cell->text(), Contrast(color, fill), color);
            }
    }
    return found;
}

// Focused sliders whose filled track runs past the knob: at a quarter of its
// range a slider drawn with its focus must differ from the one drawn without
// only up to the knob's end, and somewhere before the knob.
inline std::vector<std::string> SlidersFilledPastTheKnob(QWidget* window, QWidget* scope)
{
    std::vector<std::string> found;
    for (CBitmapSlider* slider : scope->findChildren<CBitmapSlider*>()) {
        if (!slider->isVisibleTo(window) || !slider->isEnabled() || !slider->HasActiveChannel() || slider->Vertical())
            continue;
        if (slider->GetRangeMax() - slider->GetRangeMin() < 4) continue;
        const int kept = slider->GetPos();
        const int quarter = slider->GetRangeMin() + (slider->GetRangeMax() - slider->GetRangeMin()) / 4;
        slider->SetPos(quarter);
        slider->clearFocus();
        const QImage plain = slider->grab().toImage().convertToFormat(QImage::Format_RGB32);
        slider->setFocus(Qt::OtherFocusReason);
        if (!slider->hasFocus()) {
            found.push_back(Name(slider) + " takes no focus");
            slider->SetPos(kept);
            continue;
        }
        const QImage focused = slider->grab().toImage().convertToFormat(QImage::Format_RGB32);
        slider->clearFocus();
        slider->SetPos(kept);
        const int knob = slider->PixelForPos(quarter);
        const int knobEnd = knob + slider->ThumbSize().width();
        auto columnDiffers = [&](int x) {
            for (int y = 0; y < plain.height(); ++y)
                if (plain.pixel(x, y) != focused.pixel(x, y)) return true;
            return false;
        };
        bool before = false, after = false;
        for (int x = 0; x < plain.width() && x < focused.width(); ++x) {
            if (x < knob && columnDiffers(x)) before = true;
            if (x >= knobEnd && columnDiffers(x)) after = true;
        }
        if (after) found.push_back(Name(slider) + " filled past its knob at " + std::to_string(knobEnd));
        if (!before) found.push_back(Name(slider) + " not filled up to its knob at " + std::to_string(knob));
    }
    return found;
}

}  // namespace screen_check
