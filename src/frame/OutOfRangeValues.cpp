#include "frame/OutOfRangeValues.h"

#include <algorithm>

#include "platform/ui/Ui.h"

namespace frame {

bool OutOfRangeValues::Check(long value, long min, long max, const std::string& name)
{
    if (value >= min && value <= max) return true;
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.push_back(name);
    return false;
}

std::string OutOfRangeValues::Message() const
{
    std::string text = "These settings in the file are out of range and were left as they are: ";
    for (std::size_t i = 0; i < m_names.size(); ++i) text += (i ? ", " : "") + m_names[i];
    return text + ".";
}

bool OutOfRangeValues::Report() const
{
    if (Empty()) return false;
    platform::ui::MessageBox(Message(), static_cast<unsigned>(platform::ui::kOk) | platform::ui::kIconWarning);
    return true;
}

}  // namespace frame
