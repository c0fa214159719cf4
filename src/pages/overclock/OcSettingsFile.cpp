#include "pages/overclock/OcSettingsFile.h"

#include "platform/process/Folders.h"
#include "platform/process/StartReferences.h"

namespace overclock {

namespace {
constexpr const char* kDefaultClockReference = "default-oc-clock";
}  // namespace

std::optional<OcSettingsFile::Shift> OcSettingsFile::ModeShift(int mode)
{
    switch (mode) {
    case 0: return Shift{-3, 0, -3, -3, -1};
    case 1: return Shift{0, 0, 0, 0, 0};
    case 2: return Shift{3, 1, 3, 3, 1};
    case 3: return Shift{7, 2, 5, 5, 3};
    default: return std::nullopt;
    }
}

std::optional<platform::process::IntLines> OcSettingsFile::Read(const std::string& path)
{
    // "default.oc" is the program's own file; any other is the user's choice.
    if (path == DefaultPath()) return platform::process::IntLines::LoadOwn(path);
    return platform::process::IntLines::Load(path);
}

bool OcSettingsFile::Write(const std::string& path, const std::vector<long>& lines)
{
    if (path == DefaultPath()) return platform::process::SaveOwnIntLines(path, lines);
    return platform::process::SaveIntLines(path, lines);
}

bool OcSettingsFile::WriteDefault(const std::vector<long>& lines)
{
    return platform::process::SaveOwnIntLines(DefaultPath(), lines);
}

int OcSettingsFile::DefaultClock(int measured)
{
    if (measured < kLowestClock) return KeptDefaultClock().value_or(measured);
    return static_cast<int>(platform::process::StartReference(kDefaultClockReference, {measured}).front());
}

std::optional<int> OcSettingsFile::KeptDefaultClock()
{
    const auto kept = platform::process::KeptStartReference(kDefaultClockReference);
    if (!kept || kept->size() != 1 || kept->front() < kLowestClock) return std::nullopt;
    return static_cast<int>(kept->front());
}

std::string OcSettingsFile::DefaultPath()
{
    return platform::process::BoardFile(kDefaultName);
}

std::string OcSettingsFile::FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace overclock
