#include "boards/BoardRegistry.h"

#include <vector>

// Each family adds its classes here, one row per class:
//     {"QB5136", &board::CreateBoard<QB5136>},
// The list is explicit so that the linker keeps every board class.

namespace boards {

std::span<const board::BoardRegistration> RegisteredBoards()
{
    static const std::vector<board::BoardRegistration> registrations = {
    };
    return registrations;
}

}  // namespace boards
