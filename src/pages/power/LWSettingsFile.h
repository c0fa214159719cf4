#pragma once

#include <array>
#include <optional>
#include <string>

// The power-saving page's settings file ("*.lw"): nine lines, one integer
// each, the positions of the sliders CPU, DDR, PCH, VTT phase and CPU fan,
// system fans 1-4, in that order; -1 for a slider that was hidden.
namespace lw_file {

inline constexpr std::size_t kLines = 9;
using Positions = std::array<int, kLines>;
using LoadedPositions = std::array<std::optional<int>, kLines>;

inline constexpr const char* kExtension = "lw";
inline constexpr const char* kFilter = "*.lw(Leafwatt Config File)|*.lw||";

// Writes the file whole (CR LF line ends); false when it could not be written.
bool Save(const std::string& path, const Positions& positions);
// The positions the file sets: a missing, non-numeric or negative line sets
// nothing. Nothing at all when the file cannot be read (IntLines::Load).
std::optional<LoadedPositions> Load(const std::string& path);
// True when loaded sets at least one position.
bool SetsAny(const LoadedPositions& loaded);

}  // namespace lw_file
