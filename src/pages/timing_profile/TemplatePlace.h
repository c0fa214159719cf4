#pragma once

#include <QRect>

#include <cmath>

// The BIOS profile and switch pages are laid out on templates larger than the
// page area (590 x 404 pixels): their positions are scaled to fit it.
namespace timing_profile {

inline constexpr int kPageWidthPx = 590;
inline constexpr int kPageHeightPx = 404;

struct TemplateScale {
    double x;
    double y;
    QRect operator()(int left, int top, int width, int height) const
    {
        return QRect(static_cast<int>(std::lround(left * x)), static_cast<int>(std::lround(top * y)),
                     static_cast<int>(std::lround(width * x)), static_cast<int>(std::lround(height * y)));
    }
};

}  // namespace timing_profile
