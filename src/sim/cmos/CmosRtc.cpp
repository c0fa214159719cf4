/*
 * Emulates the RTC's battery-backed CMOS on ports 0x70-0x73. An index write selects a byte in one
 * of two banks, and a data write goes through SetByte, which saves the whole image to the state
 * file before the change is kept and puts the byte back when saving fails. BeginGroup/EndGroup put
 * off that save until the group's end and restore both the image and the write log if it fails.
 * SetBios seals the defaults under the BIOS's rule, and BootCheck, run at each restart, replaces a
 * CMOS whose checksums fail with those defaults.
 */
#include "sim/cmos/CmosRtc.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/process/Folders.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/UserFile.h"

namespace sim {

CmosRtc::CmosRtc(Violations& violations, const CmosImage& contents, std::string stateFile)
    : m_ram(contents),
      m_stateFile(std::move(stateFile)),
      m_lowerWatch(violations, "CMOS 0x70/0x71"),
      m_upperWatch(violations, "CMOS 0x72/0x73"),
      m_violations(violations)
{
    // Without a rule of its own: the checksums of the whole upper bank.
    m_rule.name = "0x40-0xFF";
    // The default rule counts every bit of 0x10-0x2D and 0x40-0xFF and leaves 0x2E-0x3F at zero,
    // so the stored standard checksum and the upper one at the default 0x3E/0x3F never count
    // themselves.
    m_rule.mask = MaskOfRuns({{0x10, 0x2D, 0xFF}, {0x40, 0xFF, 0xFF}});
    m_defaults = contents;
}

void CmosRtc::SetBios(const CmosRule& rule)
{
    m_rule = rule;
    SealCmos(m_defaults, m_rule);
    // A CMOS loaded from the state file keeps what was saved; any other CMOS takes the sealed
    // defaults, so it starts valid under the new rule.
    if (!m_fromStateFile) m_ram = m_defaults;
}

bool CmosRtc::BootCheck()
{
    const CmosVerdict verdict = Judge();
    if (verdict.Valid()) return true;
    // The bad image is kept so that a failed save leaves RAM matching the file; the message then
    // tells of it because m_ram no longer equals m_defaults.
    const CmosImage before = m_ram;
    m_ram = m_defaults;
    if (!Save()) m_ram = before;
    else if (!m_stateFile.empty() && m_onSaved) m_onSaved();
    m_violations.Flag("CMOS at restart: " + verdict.Text() + " under the BIOS's rule " + m_rule.name +
                      (m_ram == m_defaults ? "; the BIOS loaded its defaults" : "; its defaults could not be kept"));
    return false;
}

std::uint8_t CmosRtc::ReadPort(std::uint16_t port)
{
    switch (port) {
    // The lower bank's index was masked to 7 bits, so 0x71 reaches only 0x00-0x7F, while 0x73
    // reaches all 256 bytes; the index ports fall through to 0xFF.
    case 0x71: m_lowerWatch.OnData(); return m_ram[m_lowerIndex];
    case 0x73: m_upperWatch.OnData(); return m_ram[m_upperIndex];
    default: return 0xFF;
    }
}

void CmosRtc::WritePort(std::uint16_t port, std::uint8_t value)
{
    TryWritePort(port, value);
}

bool CmosRtc::TryWritePort(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case 0x70:
        m_lowerWatch.OnIndex();
        m_lowerIndex = value & 0x7F;
        // Writing 0x8D, for example, selects byte 0x0D and sets the NMI mask.
        m_nmiMasked = (value & 0x80) != 0;
        return true;
    case 0x71:
        m_lowerWatch.OnData();
        return SetByte(m_lowerIndex, value);
    case 0x72:
        m_upperWatch.OnIndex();
        m_upperIndex = value;
        return true;
    case 0x73:
        m_upperWatch.OnData();
        return SetByte(m_upperIndex, value);
    default: return true;
    }
}

void CmosRtc::BeginGroup()
{
    m_grouped = true;
    m_beforeGroup = m_ram;
    m_writesBeforeGroup = m_writes.size();
}

bool CmosRtc::EndGroup(bool keep)
{
    m_grouped = false;
    // A kept group that wrote nothing skips the save, so it cannot fail.
    if (keep && m_writes.size() == m_writesBeforeGroup) return true;
    if (keep && Save()) {
        if (!m_stateFile.empty() && m_onSaved) m_onSaved();
        return true;
    }
    // On discard or on a failed save, both the bytes and the log go back to BeginGroup's snapshot;
    // a second BeginGroup before EndGroup would overwrite that snapshot.
    m_ram = m_beforeGroup;
    m_writes.resize(m_writesBeforeGroup);
    return false;
}

bool CmosRtc::SetByte(std::uint8_t index, std::uint8_t value)
{
    const std::uint8_t previous = m_ram[index];
    m_ram[index] = value;
    // Grouped writes are logged at once and saved together in EndGroup, which can still undo them.
    if (m_grouped) {
        m_writes.emplace_back(index, value);
        return true;
    }
    // The write is logged only after the save succeeds; otherwise the byte is restored and the
    // port write reports failure.
    if (!Save()) {
        m_ram[index] = previous;
        return false;
    }
    m_writes.emplace_back(index, value);
    if (!m_stateFile.empty() && m_onSaved) m_onSaved();
    return true;
}

bool CmosRtc::Save() const
{
    // With no state file the CMOS is memory only, and every save succeeds.
    if (m_stateFile.empty()) return true;
    // One of the program's own saves: a failure is told once in a run, however
    // many writes fail.
    return platform::process::SaveOwnFile(
        m_stateFile, std::string_view(reinterpret_cast<const char*>(m_ram.data()), m_ram.size()), 0600);
}

std::shared_ptr<CmosRtc> AttachCmos(Machine& machine, const CmosImage& initial)
{
    std::string stateFile;
    CmosImage contents = initial;
    bool fromStateFile = false;
    if (!machine.StateFolder().empty()) {
        stateFile = (std::filesystem::path(machine.StateFolder()) / "cmos.bin").string();
        // Only a saved image of the right size replaces the profile's.
        const auto saved = platform::process::ReadOwnFile(stateFile, contents.size());
        // A file of any other size leaves the profile's initial contents in place.
        if (saved && saved->size() == contents.size()) {
            std::copy(saved->begin(), saved->end(), contents.begin());
            fromStateFile = true;
        }
    }
    auto cmos = std::make_shared<CmosRtc>(machine.GetViolations(), contents, stateFile);
    // The defaults stay the profile's contents even when RAM came from the file, so BootCheck
    // falls back to them and not to the saved image.
    cmos->m_defaults = initial;
    cmos->m_fromStateFile = fromStateFile;
    // The CMOS outlives a run: so does the machine start it was changed in.
    cmos->OnSaved([&machine] { machine.KeepPowerOn(); });
    machine.MapPorts(CmosRtc::kFirstPort, CmosRtc::kLastPort, cmos);
    return cmos;
}

bool InstallCmosBios(Machine& machine, const CmosRule& rule)
{
    CmosRtc* cmos = MachineCmos(machine);
    if (!cmos) return false;
    cmos->SetBios(rule);
    // Mapped on the machine: the CMOS lives as long as it does.
    if (cmos->CheckAtRestart()) machine.OnRestart([cmos] { cmos->BootCheck(); });
    return true;
}

CmosRtc* MachineCmos(Machine& machine) { return dynamic_cast<CmosRtc*>(machine.PortDeviceAt(CmosRtc::kFirstPort)); }

std::uint16_t CmosSum(const CmosImage& image, int first, int last, const std::uint8_t* mask)
{
    std::uint16_t sum = 0;
    for (int i = first; i <= last; ++i)
        sum = static_cast<std::uint16_t>(sum + (mask ? image[i] & mask[i] : image[i]));
    return sum;
}

std::uint16_t StoredChecksum(const CmosImage& image, std::uint8_t highIndex)
{
    // The cast wraps the low byte's index, so a checksum with its high byte at 0xFF takes its low
    // byte from 0x00.
    return static_cast<std::uint16_t>(image[highIndex] << 8 | image[static_cast<std::uint8_t>(highIndex + 1)]);
}

void StoreChecksum(CmosImage& image, std::uint8_t highIndex, std::uint16_t value)
{
    image[highIndex] = static_cast<std::uint8_t>(value >> 8);
    image[static_cast<std::uint8_t>(highIndex + 1)] = static_cast<std::uint8_t>(value);
}

void SealStandardChecksum(CmosImage& image) { StoreChecksum(image, 0x2E, CmosSum(image, 0x10, 0x2D)); }

}  // namespace sim
