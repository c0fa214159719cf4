#pragma once

// The CPU current of the Super I/O power meters, from the current-sense
// voltage: a straight line for each count of active phases.
namespace boards {

// Amperes from the sense voltage in volts with this many active phases
// (2 to 6 have lines of their own, any other count a common one); never
// below 0.
double SioCpuCurrent(double volts, int phases);

}  // namespace boards
