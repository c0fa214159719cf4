/*
 * Runs byte transfers on the chipset's two SMBus controllers by port I/O. The constructor reads
 * each controller's I/O base from PCI configuration once. Every later read or write tries the
 * first controller and turns to the second only when that fails, all inside one hardware
 * transaction. Failed reads are counted and give 0, and failed writes count as failed requests.
 * Clock-byte calls never touch the hardware.
 */
#include "hw/smbus/NVidiaSMBus.h"

#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "platform/time/Clock.h"

namespace {
// Offsets into Controller::ports, so each one names port base+offset.
constexpr int kProtocol = 0;
constexpr int kStatus = 1;
constexpr int kAddress = 2;
constexpr int kCommand = 3;
constexpr int kData = 4;
}  // namespace

NVidiaSMBus::NVidiaSMBus(HardwareIo* hardwareIo) : SMBus(hardwareIo)
{
    // Without a HardwareIo, both controllers keep their default absent state.
    if (!hw::RequireDependency(hardwareIo, hw::kDriverError)) return;
    m_controller1 = FindController(kBaseRegister1);
    m_controller2 = FindController(kBaseRegister2);
}

NVidiaSMBus::Controller NVidiaSMBus::FindController(std::uint32_t reg)
{
    Controller controller;
    std::uint32_t value = 0;
    if (!m_pHardwareIo->ReadPciConfig(kPciAddress, reg, &value, 4)) return controller;
    // The PCI standard marks an I/O base with bit 0, which the minus one removes: a low half of
    // 0x1C01 gives base 0x1C00. A low half of 0 gives -1 and 0xFFFF gives 0xFFFE, and the check
    // below rejects both.
    const int base = static_cast<int>(value & 0xFFFF) - 1;
    // A base of 0 or all ones (no function there) would put the ports outside
    // the I/O space and wrap them onto the DMA controller at 0x0000.
    if (base < 0 || base + 6 > 0xFFFF) return controller;
    controller.present = true;
    controller.base = base;
    for (int i = 0; i < 7; ++i) controller.ports[static_cast<std::size_t>(i)] = controller.base + i;
    return controller;
}

bool NVidiaSMBus::WaitDone(int statusPort)
{
    for (std::uint32_t i = 0; i < 16; ++i) {
        if (m_pHardwareIo->ReadPortByte(static_cast<std::uint16_t>(statusPort)) == kDone) return true;
        // Sleeps 0, 1, ... 15 ms after each poll, up to 120 ms in all. A status with any bit set
        // besides 0x80 counts as not done.
        platform::SleepMs(i);
    }
    return false;
}

bool NVidiaSMBus::ReadOn(const Controller& controller, std::uint8_t address, std::uint8_t command,
                         std::uint8_t& value)
{
    if (!controller.present) return false;
    const auto port = [&](int offset) { return static_cast<std::uint16_t>(controller.ports[offset]); };
    // A transfer whose set-up or start did not reach the host never ran: the
    // status still says "done" from the transfer before it.
    if (!m_pHardwareIo->TryWritePortByte(port(kAddress), address) ||
        !m_pHardwareIo->TryWritePortByte(port(kCommand), command) ||
        !m_pHardwareIo->TryWritePortByte(port(kProtocol), kReadByteData) || !WaitDone(controller.ports[kStatus]))
        return false;
    // The data port is read only after the status showed done.
    value = m_pHardwareIo->ReadPortByte(port(kData));
    return true;
}

bool NVidiaSMBus::WriteOn(const Controller& controller, std::uint8_t address, std::uint8_t command,
                          std::uint8_t value)
{
    if (!controller.present) return false;
    const auto port = [&](int offset) { return static_cast<std::uint16_t>(controller.ports[offset]); };
    // Address, command and data are set before the protocol port, because writing that port starts
    // the transfer.
    return m_pHardwareIo->TryWritePortByte(port(kAddress), address) &&
           m_pHardwareIo->TryWritePortByte(port(kCommand), command) &&
           m_pHardwareIo->TryWritePortByte(port(kData), value) &&
           m_pHardwareIo->TryWritePortByte(port(kProtocol), kWriteByteData) && WaitDone(controller.ports[kStatus]);
}

bool NVidiaSMBus::TryReadByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value)
{
    // Zeroed first, so every false return leaves value 0.
    value = 0;
    // This early return counts no failed read.
    if (!m_pHardwareIo) return false;
    hw::HardwareTransaction transaction;
    ClearStatus();
    const bool done = ReadOn(m_controller1, address, command, value) || ReadOn(m_controller2, address, command, value);
    ClearStatus();
    if (!done) {
        value = 0;
        CountFailedRead();
    }
    return done;
}

std::uint8_t NVidiaSMBus::ReadByte(std::uint8_t address, std::uint8_t command)
{
    std::uint8_t value = 0;
    // The result is ignored: on failure TryReadByte has already counted it and left value 0.
    TryReadByte(address, command, value);
    return value;
}

bool NVidiaSMBus::WriteByte(std::uint8_t address, std::uint8_t command, std::uint8_t value)
{
    if (!m_pHardwareIo) return false;
    hw::HardwareTransaction transaction;
    // One write is counted per call, before either controller is tried, and at most one failed
    // request is counted even when both controllers fail.
    hw::CountChipWrite();
    const bool done = WriteOn(m_controller1, address, command, value) || WriteOn(m_controller2, address, command, value);
    if (!done) hw::CountFailedChipRequest();
    return done;
}

// No clock chip answers here: such a read is a read that did not complete.
std::uint8_t NVidiaSMBus::ReadClockByte(std::uint8_t, std::uint8_t)
{
    CountFailedRead();
    return 0;
}

// Unlike the clock reads, this counts no failure.
bool NVidiaSMBus::WriteClockByte(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }

bool NVidiaSMBus::TryReadClockByte(std::uint8_t, std::uint8_t, std::uint8_t& value)
{
    value = 0;
    CountFailedRead();
    return false;
}
