/*
 * Turns the two-byte tachometer count of a fan chip on the SMBus into rpm, and sets fan duty by
 * picking one of three stored duty bytes. The constructor requires an SMBus and fills the duty
 * table that SetDutyLevel indexes.
 */
#include "hw/fan/SmbusFanController.h"

#include "hw/ChipFatal.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/SMBus.h"

SmbusFanController::SmbusFanController(SMBus* smbus, int address)
    : m_pSMBus(smbus), m_nAddress(static_cast<std::uint8_t>(address))
{
    hw::RequireDependency(smbus, hw::kSmbusError);
    InitDutyLevels();
}

void SmbusFanController::InitDutyLevels() { m_vecDutyLevels = {255, 191, 127}; }

std::uint8_t SmbusFanController::ReadRegister(std::uint8_t reg)
{
    return m_pSMBus ? m_pSMBus->ReadByte(m_nAddress, reg) : 0;
}

int SmbusFanController::GetFanSpeed(std::uint8_t reg)
{
    hw::HardwareTransaction transaction;
    const std::uint8_t high = ReadRegister(reg);
    const std::uint8_t low = ReadRegister(static_cast<std::uint8_t>(reg + 1));
    if (high == 0x0F || low == 0xFF) return 0;  // no fan
    // A zero count would divide by zero in the formula below.
    if (high == 0 && low == 0) return 0;
    // The count is high*256+low. For example, high 0x05 and low 0xDC give 1500, and 1500000/1500 =
    // 1000 rpm.
    return 1500000 / (high * 256 + low);
}

void SmbusFanController::SetDutyLevel(std::uint8_t reg, int level)
{
    if (!m_pSMBus || level < 0 || static_cast<std::size_t>(level) >= m_vecDutyLevels.size()) return;
    m_pSMBus->WriteByte(m_nAddress, reg, m_vecDutyLevels[static_cast<std::size_t>(level)]);
}
