#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "frame/BitmapSlider.h"
#include "frame/Statics.h"

// What every control of a page shows, by a name of its own: slider places,
// checks, texts, pictures, digits, enabled and hidden controls (and, where
// asked, a skinned label's text colour).
inline std::map<std::string, std::string> ControlsAsShown(QWidget& page, bool withColour = false)
{
    std::map<std::string, std::string> shown;
    int n = 0;
    for (QWidget* control : page.findChildren<QWidget*>()) {
        std::string what;
        if (auto* slider = qobject_cast<CBitmapSlider*>(control)) what += "at " + std::to_string(slider->GetPos());
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable())
            what += button->isChecked() ? " checked" : " unchecked";
        if (auto* label = qobject_cast<QLabel*>(control)) {
            what += " \"" + label->text().toStdString() + "\"";
            if (!label->pixmap().isNull()) what += " picture " + std::to_string(label->pixmap().cacheKey());
        }
        if (auto* skinned = qobject_cast<CLabel*>(control); skinned && withColour)
            what += " colour " + std::to_string(skinned->TextColor());
        if (auto* digits = qobject_cast<CDigiStatic*>(control)) what += " \"" + digits->Text().toStdString() + "\"";
        if (auto* matrix = qobject_cast<CMatrixStatic*>(control)) what += " \"" + matrix->Text().toStdString() + "\"";
        if (!control->isEnabled()) what += " disabled";
        if (control->isHidden()) what += " hidden";
        shown[std::to_string(n++) + " " + control->metaObject()->className()] = what;
    }
    return shown;
}

// What differs between two pictures of a page, leaving out the controls in live.
inline std::vector<std::string> ChangedControls(const std::map<std::string, std::string>& before,
                                                const std::map<std::string, std::string>& after,
                                                const std::map<std::string, std::string>& live = {})
{
    std::vector<std::string> changed;
    for (const auto& [control, shown] : before) {
        if (live.count(control)) continue;
        const auto now = after.find(control);
        const std::string nowShown = now == after.end() ? "(gone)" : now->second;
        if (nowShown != shown) changed.push_back(control + ": " + shown + " -> " + nowShown);
    }
    return changed;
}
