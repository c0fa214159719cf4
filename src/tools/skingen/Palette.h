#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "SkinTable.h"

// What every picture of the skin set shares: the accent and text colours and
// the face its captions are drawn in.
namespace skingen {

inline const QColor kAccent(64, 200, 255);
inline const QColor kText(220, 240, 250);
inline const QColor kTextDim(110, 130, 145);

inline QFont Font(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A control's colour in one of its states: pressed darker, hovered lighter by
// the given factor (a percentage, as QColor::lighter takes it), disabled grey.
inline QColor StateTint(State state, const QColor& base, int hoverLighter)
{
    switch (state) {
    case State::Pressed: return base.darker(140);
    case State::Hover: return base.lighter(hoverLighter);
    case State::Disabled: return QColor(60, 66, 72);
    default: return base;
    }
}

}  // namespace skingen
