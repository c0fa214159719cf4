#include "app/BoardRegistry.h"

#if __has_include("boards/BoardRegistry.h")
#include "boards/BoardRegistry.h"

std::span<const board::BoardRegistration> BuiltBoardClasses()
{
    return boards::RegisteredBoards();
}
#else
// No board family is part of this build: every board is unsupported.
std::span<const board::BoardRegistration> BuiltBoardClasses()
{
    return {};
}
#endif
