/*
 * Reads and writes the power-saving page's nine slider positions, one integer per line, and turns
 * each line a file sets into an optional position that a load can apply.
 */
#include "pages/power/LWSettingsFile.h"

#include <climits>
#include <vector>

#include "platform/process/IntLines.h"

namespace lw_file {

bool Save(const std::string& path, const Positions& positions)
{
    return platform::process::SaveIntLines(path, std::vector<long>(positions.begin(), positions.end()));
}

std::optional<LoadedPositions> Load(const std::string& path)
{
    const auto lines = platform::process::IntLines::Load(path);
    if (!lines) return std::nullopt;
    LoadedPositions loaded;
    for (std::size_t n = 0; n < kLines; ++n) {
        const std::optional<long> value = lines->At(n);
        if (!value || *value < 0) continue;
        // A long can hold more than an int, so a larger value is clamped rather than wrapped:
        // 3000000000 becomes INT_MAX (2147483647).
        loaded[n] = static_cast<int>(*value > INT_MAX ? INT_MAX : *value);
    }
    return loaded;
}

bool SetsAny(const LoadedPositions& loaded)
{
    for (const std::optional<int>& position : loaded)
        if (position) return true;
    return false;
}

}  // namespace lw_file
