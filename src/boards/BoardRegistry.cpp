/*
 * Builds the single table that maps a board class name to a factory creating that class, for
 * callers to look up by name. Each of the 51 rows pairs the class name, spelled exactly as the
 * class, with board::CreateBoard instantiated for that class; taking the address of that
 * instantiation is what pulls each class into the program. The headers above supply the classes,
 * grouped by family directory. Adding a board means including its header and adding a row; a class
 * with a header but no row is never created through this table.
 */
#include "boards/BoardRegistry.h"

#include <vector>

#include "boards/amd/QB5107.h"
#include "boards/amd/QB5120_1.h"
#include "boards/amd/QB5124_1.h"
#include "boards/amd/QB5130_3.h"
#include "boards/amd/QB5130_4.h"
#include "boards/amd/QB5137.h"
#include "boards/amd/QB5138_1.h"
#include "boards/amd/QB5130.h"
#include "boards/amd/QB5131.h"
#include "boards/amd/QB5138.h"
#include "boards/amd/QB5122_2.h"
#include "boards/amd/QB5122.h"
#include "boards/amd_rs_rd/QB5101.h"
#include "boards/amd_rs_rd/QB5105.h"
#include "boards/amd_rs_rd/QB5106.h"
#include "boards/amd_rs_rd/QB5120.h"
#include "boards/amd_rs_rd/QB5124.h"
#include "boards/amd_rs_rd/QB5129.h"
#include "boards/amd_rs_rd/QB5129_3.h"
#include "boards/amd_rs_rd/QB5133.h"
#include "boards/intel_pwm/QB5109.h"
#include "boards/intel_pwm/QB5110.h"
#include "boards/intel_pwm/QB5111.h"
#include "boards/intel_pwm/QB5112.h"
#include "boards/intel_pwm/QB5113.h"
#include "boards/intel_pwm/QB5114.h"
#include "boards/intel_pwm/QB5116.h"
#include "boards/intel_pwm/QB5136.h"
#include "boards/intel_pch/PchBoards.h"
#include "boards/nvidia/QB5102.h"
#include "boards/nvidia/QB5108.h"
#include "boards/nvidia/QB5121.h"
#include "boards/nvidia/QB5123.h"
#include "boards/intel_core2_x58/Core2Board.h"
#include "boards/intel_core2_x58/X58Board.h"

// Each family adds its classes here, one row per class:
//     {"QB5136", &board::CreateBoard<QB5136>},
// The list is explicit so that the linker keeps every board class.

namespace boards {

// The vector is a function-local static, built on the first call (thread-safely, as C++
// guarantees) and kept until exit, so the returned span stays valid for as long as any caller
// holds it.
std::span<const board::BoardRegistration> RegisteredBoards()
{
    // Rows are held by value in insertion order, not sorted by name or family; nothing here checks
    // that names are unique, so a new row must use a name not already listed.
    static const std::vector<board::BoardRegistration> registrations = {
        {"QB5107", &board::CreateBoard<QB5107>},
        {"QB5120_1", &board::CreateBoard<QB5120_1>},
        {"QB5124_1", &board::CreateBoard<QB5124_1>},
        {"QB5130_3", &board::CreateBoard<QB5130_3>},
        {"QB5130_4", &board::CreateBoard<QB5130_4>},
        {"QB5137", &board::CreateBoard<QB5137>},
        {"QB5138_1", &board::CreateBoard<QB5138_1>},
        {"QB5109", &board::CreateBoard<QB5109>},
        {"QB5110", &board::CreateBoard<QB5110>},
        {"QB5111", &board::CreateBoard<QB5111>},
        {"QB5112", &board::CreateBoard<QB5112>},
        {"QB5113", &board::CreateBoard<QB5113>},
        {"QB5114", &board::CreateBoard<QB5114>},
        {"QB5116", &board::CreateBoard<QB5116>},
        {"QB5136", &board::CreateBoard<QB5136>},
        {"QB5135", &board::CreateBoard<QB5135>},
        {"QB5132", &board::CreateBoard<QB5132>},
        {"QB5128", &board::CreateBoard<QB5128>},
        {"QB5127", &board::CreateBoard<QB5127>},
        {"QB5126", &board::CreateBoard<QB5126>},
        {"QB5125", &board::CreateBoard<QB5125>},
        {"QB5118", &board::CreateBoard<QB5118>},
        {"QB5117", &board::CreateBoard<QB5117>},
        {"QB5115", &board::CreateBoard<QB5115>},
        {"QB5123", &board::CreateBoard<QB5123>},
        {"QB5123_2", &board::CreateBoard<QB5123_2>},
        {"QB5121", &board::CreateBoard<QB5121>},
        {"QB5121_1", &board::CreateBoard<QB5121_1>},
        {"QB5121_2", &board::CreateBoard<QB5121_2>},
        {"QB5108", &board::CreateBoard<QB5108>},
        {"QB5102", &board::CreateBoard<QB5102>},
        {"QB5102_2", &board::CreateBoard<QB5102_2>},
        {"QB5139", &board::CreateBoard<QB5139>},
        {"QB5119_7", &board::CreateBoard<QB5119_7>},
        {"QB5103", &board::CreateBoard<QB5103>},
        {"QB5119", &board::CreateBoard<QB5119>},
        {"QB5134", &board::CreateBoard<QB5134>},
        {"QB5104", &board::CreateBoard<QB5104>},
        {"QB5131", &board::CreateBoard<QB5131>},
        {"QB5130", &board::CreateBoard<QB5130>},
        {"QB5138", &board::CreateBoard<QB5138>},
        {"QB5122_2", &board::CreateBoard<QB5122_2>},
        {"QB5122", &board::CreateBoard<QB5122>},
        {"QB5101", &board::CreateBoard<QB5101>},
        {"QB5105", &board::CreateBoard<QB5105>},
        {"QB5106", &board::CreateBoard<QB5106>},
        {"QB5120", &board::CreateBoard<QB5120>},
        {"QB5124", &board::CreateBoard<QB5124>},
        {"QB5129", &board::CreateBoard<QB5129>},
        {"QB5129_3", &board::CreateBoard<QB5129_3>},
        {"QB5133", &board::CreateBoard<QB5133>},
    };
    // Converts implicitly to a read-only span over the vector's storage; no copy is made.
    return registrations;
}

}  // namespace boards
