#pragma once

#include <cstdint>
#include <vector>

#include "sim/Machine.h"

// The HD-audio codecs of a simulated machine, as its sound driver would list
// them (machine properties "HDAudio[<n>].VendorId" / ".SubsystemId").
namespace sim {

struct HdAudioCodec {
    std::uint32_t vendorId;     // 0x10EC0889: Realtek ALC889
    std::uint32_t subsystemId;  // 0x3A9C4132
};

// The codec of the add-in audio card that boards QB5109 and QB5111 ship with.
inline constexpr HdAudioCodec kAudioCardCodec{0x10EC0889u, 0x3A9C4132u};

// Replaces the machine's codec list.
void SetHdAudioCodecs(Machine& machine, const std::vector<HdAudioCodec>& codecs);

}  // namespace sim
