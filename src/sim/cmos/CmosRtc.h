#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/Machine.h"
#include "sim/Violations.h"
#include "sim/cmos/CmosRule.h"

namespace sim {

// The CMOS RAM of the RTC, 256 bytes in two banks:
//   0x70 index (bits 6-0 select 0x00-0x7F; bit 7 is the NMI mask, not an
//        address bit), 0x71 data;
//   0x72 index (all 8 bits select the byte), 0x73 data.
// Index ports read back 0xFF. Battery-backed: with a state file every data
// write is saved (platform/process/AtomicFile.h: the whole file to a new
// temporary name, then renamed), and the contents are loaded from it when the
// machine is built again. A data write that cannot be saved does not happen:
// the byte keeps its value, the file its contents, and the port write fails.
// The writes of a group (one request) are saved once, at its end, so that the
// file never holds part of one: a group that cannot be saved leaves every byte
// it wrote as it was.
class CmosRtc;
std::shared_ptr<CmosRtc> AttachCmos(Machine& machine, const CmosImage& initial);

class CmosRtc final : public PortDevice {
public:
    static constexpr std::uint16_t kFirstPort = 0x70;
    static constexpr std::uint16_t kLastPort = 0x73;

    CmosRtc(Violations& violations, const CmosImage& contents, std::string stateFile = {});

    std::uint8_t ReadPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;
    bool TryWritePort(std::uint16_t port, std::uint8_t value) override;
    bool SelectsOnly(std::uint16_t port) const override { return port == 0x70 || port == 0x72; }
    void BeginGroup() override;
    bool EndGroup(bool keep) override;

    CmosImage Bytes() const { return m_ram; }
    std::uint8_t Byte(std::uint8_t index) const { return m_ram[index]; }
    // Test set-up: changes a byte as the BIOS would (saved like a data write);
    // false when it could not be saved (the byte then unchanged).
    bool SetByte(std::uint8_t index, std::uint8_t value);
    bool NmiMasked() const { return m_nmiMasked; }
    // Every data-port write, in order: (CMOS index, value).
    const std::vector<std::pair<std::uint8_t, std::uint8_t>>& DataWrites() const { return m_writes; }
    void ClearDataWrites() { m_writes.clear(); }
    const std::string& StateFile() const { return m_stateFile; }
    // Called after a data write has been saved in the state file.
    void OnSaved(std::function<void()> saved) { m_onSaved = std::move(saved); }

    // The board's BIOS: its checksum rule. Its defaults are the power-on
    // contents the CMOS was made with, their checksums stored as the rule
    // counts them; a CMOS that did not come from the state file holds them.
    void SetBios(const CmosRule& rule);
    // Marks the CMOS as checked at every restart; false when it already was.
    bool CheckAtRestart() { return !std::exchange(m_checksAtRestart, true); }
    // The BIOS's checksum rule, and what it makes of the CMOS as it is now.
    const CmosRule& Rule() const { return m_rule; }
    CmosVerdict Judge() const { return JudgeCmos(m_ram, m_rule); }
    const CmosImage& Defaults() const { return m_defaults; }
    // The BIOS starting after a restart: where a checksum is bad it loads its
    // defaults (kept like a data write) and the machine's log says so (a
    // protocol violation: the program left a checksum its BIOS rejects).
    // True when the CMOS was good.
    bool BootCheck();

private:
    friend std::shared_ptr<CmosRtc> AttachCmos(Machine& machine, const CmosImage& initial);
    bool Save() const;

    CmosImage m_ram{};
    std::uint8_t m_lowerIndex = 0;
    std::uint8_t m_upperIndex = 0;
    bool m_nmiMasked = false;
    // In a group: the bytes and data writes before it.
    bool m_grouped = false;
    CmosImage m_beforeGroup{};
    std::size_t m_writesBeforeGroup = 0;
    std::string m_stateFile;
    IndexDataWatch m_lowerWatch;
    IndexDataWatch m_upperWatch;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> m_writes;
    std::function<void()> m_onSaved;
    Violations& m_violations;
    bool m_fromStateFile = false;
    bool m_checksAtRestart = false;
    CmosRule m_rule;
    CmosImage m_defaults{};
};

// Maps a CMOS on ports 0x70-0x73 of the machine. Its contents are the saved
// ones from "cmos.bin" in the machine's state folder when that file exists
// and is this user's own (ReadOwnFile), else initial; the file is kept from
// then on (the folder made owner-only), and with it the machine's power-on
// (Machine::KeepPowerOn). No state folder: memory only.
std::shared_ptr<CmosRtc> AttachCmos(Machine& machine, const CmosImage& initial);
// The CMOS of a machine (on port 0x70), or null.
CmosRtc* MachineCmos(Machine& machine);
// Gives the machine's CMOS its board's BIOS (CmosRtc::SetBios; a later call
// replaces the rule), which checks it at every restart the program records
// (CmosRtc::BootCheck, Machine::OnRestart). False when the machine has no CMOS.
bool InstallCmosBios(Machine& machine, const CmosRule& rule);

// Checksum helpers: the 16-bit sum (wrapping) of bytes first..last, each
// ANDed with mask[index] when a mask is given; a checksum stored high byte at
// highIndex and low byte at highIndex + 1.
std::uint16_t CmosSum(const CmosImage& image, int first, int last, const std::uint8_t* mask = nullptr);
std::uint16_t StoredChecksum(const CmosImage& image, std::uint8_t highIndex);
void StoreChecksum(CmosImage& image, std::uint8_t highIndex, std::uint16_t value);
// The standard AT checksum: bytes 0x10-0x2D into 0x2E/0x2F.
void SealStandardChecksum(CmosImage& image);

}  // namespace sim
