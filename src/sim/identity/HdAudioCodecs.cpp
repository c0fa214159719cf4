/*
 * Publishes a codec list as machine properties, one hex vendor and subsystem pair per index,
 * closed by an empty vendor entry.
 */
#include "sim/identity/HdAudioCodecs.h"

#include <cstdio>

#include "platform/audio/HdAudio.h"

namespace sim {

namespace {

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

}  // namespace

void SetHdAudioCodecs(Machine& machine, const std::vector<HdAudioCodec>& codecs)
{
    using platform::audio::PropertySource;
    // n outlives the loop to index the terminator: two codecs fill 0 and 1, then vendor 2 is
    // cleared.
    std::size_t n = 0;
    for (; n < codecs.size(); ++n) {
        machine.SetProperty(PropertySource::VendorKey(static_cast<int>(n)), Hex(codecs[n].vendorId));
        machine.SetProperty(PropertySource::SubsystemKey(static_cast<int>(n)), Hex(codecs[n].subsystemId));
    }
    // The list ends at the first entry without a vendor id.
    machine.SetProperty(PropertySource::VendorKey(static_cast<int>(n)), "");
}

}  // namespace sim
