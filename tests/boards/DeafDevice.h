#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sim/SmbusBus.h"

namespace boards_test {

// Stands in for an SMBus device whose reads go unanswered while its writes
// still arrive, so a test sees whether a failed read was followed by a write.
class DeafDevice final : public sim::SmbusDevice {
public:
    bool WriteByteData(std::uint8_t command, std::uint8_t value) override
    {
        writes.emplace_back(command, value);
        return true;
    }
    bool ReadByteData(std::uint8_t, std::uint8_t&) override { return false; }
    std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
};

}  // namespace boards_test
