/*
 * Keeps the registered application's board holder and pending base clock in two file-level
 * pointers that the pages read through accessors.
 */
#include "frame/AppState.h"

namespace frame {
namespace {
board::BoardHolder* g_holder = nullptr;
std::atomic<int>* g_pendingBaseClock = nullptr;
}  // namespace

void RegisterApp(board::BoardHolder* holder, std::atomic<int>* pendingBaseClock)
{
    g_holder = holder;
    g_pendingBaseClock = pendingBaseClock;
}

void UnregisterApp(board::BoardHolder* holder)
{
    // Only the holder that registered can unregister, so an older owner's teardown leaves a newer
    // registration in place.
    if (g_holder != holder) return;
    g_holder = nullptr;
    g_pendingBaseClock = nullptr;
}

board::BoardHolder* AppBoardHolder() { return g_holder; }
std::atomic<int>* AppPendingBaseClock() { return g_pendingBaseClock; }

}  // namespace frame
