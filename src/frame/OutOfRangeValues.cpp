/*
 * Collects the names of settings a file load left unapplied, each once and in the order first met,
 * and turns them into one warning text shown in a box.
 */
#include "frame/OutOfRangeValues.h"

#include <algorithm>

#include "platform/ui/Ui.h"

namespace frame {

namespace {

std::string Listed(const char* lead, const std::vector<std::string>& names)
{
    std::string text = lead;
    // Joins with a comma and space between entries: lead "L: " with a and b gives "L: a, b.".
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    return text + ".";
}

}  // namespace

bool OutOfRangeValues::Check(long value, long min, long max, const std::string& name)
{
    if (value >= min && value <= max) return true;
    // A linear search keeps duplicates out, so checking one setting many times names it once.
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.push_back(name);
    return false;
}

void OutOfRangeValues::NotApplied(const std::string& name, const std::string& reason)
{
    const std::string entry = name + " (" + reason + ")";
    // The reason is part of the entry, so one setting left out for two different reasons is listed
    // twice.
    if (std::find(m_notApplied.begin(), m_notApplied.end(), entry) == m_notApplied.end()) m_notApplied.push_back(entry);
}

std::string OutOfRangeValues::Message() const
{
    std::string text;
    if (!m_names.empty()) text = Listed("These settings in the file are out of range and were left as they are: ", m_names);
    if (!m_notApplied.empty()) {
        if (!text.empty()) text += "\n";
        text += Listed("These settings in the file were not applied and were left as they are: ", m_notApplied);
    }
    return text;
}

bool OutOfRangeValues::Report() const
{
    if (Empty()) return false;
    platform::ui::MessageBox(Message(), static_cast<unsigned>(platform::ui::kOk) | platform::ui::kIconWarning);
    return true;
}

}  // namespace frame
