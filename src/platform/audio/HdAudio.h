#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Installed.h"

// The HD-audio codecs of the machine: each codec's vendor/device id and its
// subsystem id, as the sound driver reads them from the codec. Served by a
// source installed for the process: the simulated machine's profile, or the
// running Linux system's sound cards (sysfs).
namespace platform::audio {

struct HdaCodec {
    std::uint32_t vendorId = 0;     // vendor in the high half, device in the low half (0x10EC0889)
    std::uint32_t subsystemId = 0;  // subsystem vendor high, subsystem low (0x3A9C4132)
};

class Source {
public:
    virtual ~Source() = default;
    virtual std::vector<HdaCodec> Codecs() const = 0;
};

// The codecs of the running Linux system: every "hwC<card>D<codec>" entry of
// the sound class with its "vendor_id" and "subsystem_id" files.
class SysfsSource final : public Source {
public:
    explicit SysfsSource(std::string soundClass = "/sys/class/sound") : m_root(std::move(soundClass)) {}
    std::vector<HdaCodec> Codecs() const override;

private:
    std::string m_root;
};

// The codecs of a simulated machine, from its properties
// "HDAudio[<n>].VendorId" and "HDAudio[<n>].SubsystemId" (n = 0, 1, ...; hex
// text with or without "0x"); the list ends at the first n without a vendor id.
class PropertySource final : public Source {
public:
    explicit PropertySource(const std::map<std::string, std::string>& properties) : m_properties(properties) {}
    std::vector<HdaCodec> Codecs() const override;
    static std::string VendorKey(int n);
    static std::string SubsystemKey(int n);

private:
    const std::map<std::string, std::string>& m_properties;
};

// The source in force (the Linux system unless one is installed).
const Source& CurrentSource();
// Installs a source (nullptr restores the Linux system); returns the previous one.
const Source* InstallSource(const Source* source);

using ScopedSource = platform::ScopedInstall<const Source, InstallSource>;

// Whether a codec with both ids is present (read afresh at each call).
bool CodecPresent(std::uint32_t vendorId, std::uint32_t subsystemId);

// Hex text ("0x10ec0889", "10EC0889", surrounding blanks and a line end
// allowed) to a number; false for anything else.
bool ParseHexId(const std::string& text, std::uint32_t& value);

}  // namespace platform::audio
