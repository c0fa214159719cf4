#include "boards/shared/SioCpuCurrent.h"

namespace boards {

namespace {

// Volts at 0 A and volts per ampere, by active phase count.
struct CurrentLine {
    int phases;
    double offset;
    double slope;
};

constexpr CurrentLine kCurrentLines[] = {
    {2, 0.118, 0.018}, {3, 0.12, 0.0185}, {4, 0.135, 0.0188}, {5, 0.15, 0.018}, {6, 0.16, 0.0178},
};
constexpr CurrentLine kOtherPhases = {0, 0.112, 0.017};

}  // namespace

double SioCpuCurrent(double volts, int phases)
{
    CurrentLine line = kOtherPhases;
    for (const CurrentLine& candidate : kCurrentLines)
        if (candidate.phases == phases) line = candidate;
    const double amps = (volts - line.offset) / line.slope;
    return amps > 0 ? amps : 0.0;
}

}  // namespace boards
