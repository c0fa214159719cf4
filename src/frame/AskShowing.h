#pragma once

#include <functional>

#include "frame/BitmapSlider.h"
#include "frame/Statics.h"

namespace frame {

// Asks a question about a row's value while the row shows that value: its
// slider at position and its label as show draws it. When ask says no, the
// row shows again what it showed before. ask's answer is returned.
inline bool AskShowing(CBitmapSlider& slider, CLabel& label, int position, const std::function<void()>& show,
                       const std::function<bool()>& ask)
{
    const int shownPos = slider.GetPos();
    const QString shownText = label.text();
    const COLORREF shownColor = label.TextColor();
    slider.SetPos(position);
    show();
    const bool ok = ask();
    if (!ok) {
        slider.SetPos(shownPos);
        label.SetTextColor(shownColor);
        label.SetText(shownText);
    }
    return ok;
}

}  // namespace frame
