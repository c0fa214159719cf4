#pragma once

#include <atomic>

namespace board {
struct BoardHolder;
}

namespace frame {

// What the pages take from the running application: its board holder (system
// information and driver client) and the base clock chosen on an
// over-clocking page and not yet applied. The application registers them
// while it lives; with none registered (a page run on its own, as in tests)
// both are null and each page keeps its own.
void RegisterApp(board::BoardHolder* holder, std::atomic<int>* pendingBaseClock);
void UnregisterApp(board::BoardHolder* holder);
board::BoardHolder* AppBoardHolder();
std::atomic<int>* AppPendingBaseClock();

}  // namespace frame
