#pragma once

#include <string>

namespace hw {

// A fatal start-up message of a chip object given a missing dependency: the
// driver platform's host shows it and ends the process (tests record it).
void ShowFatal(const std::string& text);

}  // namespace hw
