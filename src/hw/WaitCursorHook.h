#pragma once

#include <functional>

// The application's wait cursor for the long hardware searches made on the
// GUI thread (the BIOS profile search at start-up). The hardware code has no
// user interface: the application installs the hook; without one nothing is
// shown.
namespace hw {

void SetWaitCursorHook(std::function<void(bool busy)> show);

// Shows the wait cursor for the life of the object.
class ScopedWaitCursor {
public:
    ScopedWaitCursor();
    ~ScopedWaitCursor();
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};

}  // namespace hw
