#include "frame/FailedWrites.h"

#include <algorithm>

#include "platform/ui/Ui.h"

namespace frame {

void FailedWrites::Add(const std::string& name)
{
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.push_back(name);
}

std::string FailedWrites::Message() const
{
    std::string text = "These settings could not be written: ";
    for (std::size_t i = 0; i < m_names.size(); ++i) text += (i ? ", " : "") + m_names[i];
    return text + ".";
}

bool FailedWrites::Report() const
{
    if (Empty()) return false;
    platform::ui::MessageBox(Message(), static_cast<unsigned>(platform::ui::kOk) | platform::ui::kIconWarning);
    return true;
}

}  // namespace frame
