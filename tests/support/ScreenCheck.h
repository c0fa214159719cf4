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

#include <string>
#include <vector>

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
    const QFontMetrics metrics = label.fontMetrics();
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

}  // namespace screen_check
