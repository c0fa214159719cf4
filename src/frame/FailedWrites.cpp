/*
 * Collects the settings one write could not land in three lists: not written, possibly written and
 * not kept. Any name sits in at most one list: not written outranks possibly written, and both
 * outrank not kept. Report turns the lists into one warning box.
 */
#include "frame/FailedWrites.h"

#include <algorithm>

#include "hw/HardwareLock.h"
#include "platform/ui/Ui.h"

namespace frame {

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Sentence(const char* opening, const std::vector<std::string>& names)
{
    std::string text = opening;
    // Names are joined by commas with no "and": {"a","b"} gives "opening a, b.".
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    return text + ".";
}

}  // namespace

void FailedWrites::Add(const std::string& name)
{
    // A repeat is ignored. A name already listed as possibly written or not kept moves here.
    if (Listed(m_names, name)) return;
    m_names.push_back(name);
    std::erase(m_notKept, name);
    std::erase(m_unknown, name);
}

void FailedWrites::AddNotKept(const std::string& name)
{
    if (!Listed(m_names, name) && !Listed(m_unknown, name) && !Listed(m_notKept, name)) m_notKept.push_back(name);
}

void FailedWrites::AddUnknown(const std::string& name)
{
    if (Listed(m_names, name) || Listed(m_unknown, name)) return;
    m_unknown.push_back(name);
    std::erase(m_notKept, name);
}

std::string FailedWrites::Message(bool halfWrittenCmos) const
{
    std::string text;
    if (!m_names.empty()) text = Sentence("These settings could not be written: ", m_names);
    if (!m_unknown.empty()) {
        if (!text.empty()) text += "\n";
        text += Sentence("These settings may not have been written: ", m_unknown);
    }
    if (!m_notKept.empty()) {
        if (!text.empty()) text += "\n";
        text += Sentence("These settings are in effect now but could not be kept for the next start: ", m_notKept);
    }
    // The CMOS line is only added when some list names something. A half-written flag with empty
    // lists gives empty text.
    if (halfWrittenCmos && !text.empty())
        text += "\nThe CMOS may be half written: at the next start the BIOS may find its checksum bad and load its "
                "defaults.";
    return text;
}

bool FailedWrites::Report() const
{
    if (Empty()) return false;
    // hw::TakeHalfWrittenCmos is reached only past the Empty check, so a call with nothing named
    // never touches it.
    platform::ui::MessageBox(Message(hw::TakeHalfWrittenCmos()),
                             static_cast<unsigned>(platform::ui::kOk) | platform::ui::kIconWarning);
    return true;
}

}  // namespace frame
