#pragma once

#include <algorithm>
#include <vector>

// Recommended-window tables whose windows each answer a list of kinds.
namespace boards {

// The first window of the table that answers nKind; null when none does.
template <class Window>
const Window* WindowOfKind(const std::vector<Window>& windows, int nKind)
{
    for (const Window& window : windows)
        if (std::find(window.kinds.begin(), window.kinds.end(), nKind) != window.kinds.end()) return &window;
    return nullptr;
}

}  // namespace boards
