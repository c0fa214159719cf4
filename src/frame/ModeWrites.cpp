#include "frame/ModeWrites.h"

#include <atomic>

namespace frame {

namespace {

std::atomic<int> g_modeWritesUnderWay{0};

struct ModeWritesCount {
    ModeWritesCount() { ++g_modeWritesUnderWay; }
    ~ModeWritesCount() { --g_modeWritesUnderWay; }
    ModeWritesCount(const ModeWritesCount&) = delete;
    ModeWritesCount& operator=(const ModeWritesCount&) = delete;
};

}  // namespace

ModeWritesHold HoldModeWrites()
{
    return std::make_shared<const ModeWritesCount>();
}

bool ModeWritesUnderWay()
{
    return g_modeWritesUnderWay.load() > 0;
}

}  // namespace frame
