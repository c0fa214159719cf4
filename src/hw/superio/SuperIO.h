#pragma once

#include <cstdint>
#include <vector>

class HardwareIo;

// A Super I/O chip behind the configuration ports 0x4E/0x4F.
class SuperIO {
public:
    virtual ~SuperIO() = default;
    SuperIO(const SuperIO&) = delete;
    SuperIO& operator=(const SuperIO&) = delete;

    virtual void EnterConfig() = 0;
    virtual void ExitConfig() = 0;

protected:
    SuperIO() = default;
    HardwareIo* m_pHardwareIo = nullptr;
};

// The operations of one port p of the Fintek GPIO families.
#define TW_FINTEK_GPIO_OPS(p, SPEC)                            \
    virtual bool GetGpioPinState##p(int bit) SPEC;             \
    virtual void SetGpioOutputEnable##p(int bit) SPEC;         \
    virtual void SetGpioDriveEnable##p(int bit) SPEC;          \
    virtual void SetGpioOutput##p(int bit, bool on) SPEC;      \
    virtual bool GetGpioOutput##p(int bit) SPEC;               \
    virtual bool GetGpioOutputEnable##p(int bit) SPEC;
#define TW_FINTEK_LEVEL_OPS(n, SPEC)                           \
    virtual int GetVoltageLevel##n() SPEC;                     \
    virtual void SetVoltageLevel##n(int level) SPEC;
#define TW_FINTEK_ALL_PORT_OPS(SPEC)                                                                    \
    TW_FINTEK_GPIO_OPS(0, SPEC) TW_FINTEK_GPIO_OPS(1, SPEC) TW_FINTEK_GPIO_OPS(2, SPEC)                 \
    TW_FINTEK_GPIO_OPS(3, SPEC) TW_FINTEK_GPIO_OPS(4, SPEC) TW_FINTEK_GPIO_OPS(5, SPEC)                 \
    TW_FINTEK_GPIO_OPS(6, SPEC) TW_FINTEK_GPIO_OPS(7, SPEC)                                             \
    TW_FINTEK_LEVEL_OPS(0, SPEC) TW_FINTEK_LEVEL_OPS(1, SPEC) TW_FINTEK_LEVEL_OPS(2, SPEC)
#define TW_PURE = 0
#define TW_OVERRIDE override

// The Fintek family: hardware monitor (voltages, fan counts, duties), GPIO
// ports 0-7 (logical device 6) and three 9-bit voltage levels (logical device
// 0x0B). A GPIO bit outside 0-7 reads as 0 and changes nothing; a duty level
// outside the duty table and a voltage level outside 0-511 are never written.
class Fintek : public SuperIO {
public:
    virtual std::uint8_t ReadRegister(std::uint8_t reg) = 0;
    // The register x 8, in mV.
    virtual int ReadVoltage(std::uint8_t reg) = 0;
    // 1500000 / count of the pair reg (high), reg + 1 (low); 0 rpm for no fan
    // (0x0F, 0xFF) and for a count of 0.
    virtual int ReadFanSpeed(std::uint8_t reg) = 0;
    virtual bool IsFanFullDuty(std::uint8_t reg) = 0;
    virtual void SetFanDutyLevel(std::uint8_t reg, int level) = 0;
    TW_FINTEK_ALL_PORT_OPS(TW_PURE)

protected:
    std::vector<std::uint8_t> m_vecDutyLevels;
};

// The Fintek F71889 that every supported board carries. Its constructor enters
// the configuration mode and leaves it entered for the whole run.
class FintekF71889 final : public Fintek {
public:
    static constexpr std::uint16_t kConfigIndex = 0x4E;
    static constexpr std::uint16_t kConfigData = 0x4F;
    static constexpr std::uint8_t kLogicalDeviceSelect = 0x07;
    static constexpr std::uint8_t kMonitorDevice = 4;
    static constexpr std::uint8_t kGpioDevice = 6;
    static constexpr std::uint8_t kLevelDevice = 0x0B;

    // Reports "Driver Occurred Error!" when given no driver.
    explicit FintekF71889(HardwareIo* hardwareIo);

    void EnterConfig() override;
    void ExitConfig() override;
    std::uint8_t ReadRegister(std::uint8_t reg) override;
    int ReadVoltage(std::uint8_t reg) override;
    int ReadFanSpeed(std::uint8_t reg) override;
    bool IsFanFullDuty(std::uint8_t reg) override;
    void SetFanDutyLevel(std::uint8_t reg, int level) override;
    TW_FINTEK_ALL_PORT_OPS(TW_OVERRIDE)

    std::uint16_t IndexPort() const { return m_wIndexPort; }
    std::uint16_t DataPort() const { return m_wDataPort; }

private:
    enum class GpioRegister : std::uint8_t { OutputEnable = 0, Output = 1, PinStatus = 2, DriveEnable = 3 };

    void InitDutyLevels();
    void FindMonitorPorts();
    void SelectLogicalDevice(std::uint8_t device);
    // One index/data access: the register number to indexPort, then dataPort.
    std::uint8_t ReadIndexed(std::uint16_t indexPort, std::uint16_t dataPort, std::uint8_t reg);
    void WriteIndexed(std::uint16_t indexPort, std::uint16_t dataPort, std::uint8_t reg, std::uint8_t value);
    std::uint8_t ReadConfig(std::uint8_t reg);
    void WriteConfig(std::uint8_t reg, std::uint8_t value);
    void WriteMonitor(std::uint8_t reg, std::uint8_t value);
    void Out(std::uint16_t port, std::uint8_t value);
    std::uint8_t In(std::uint16_t port);

    // enterConfig: whether the operation enters the configuration mode itself.
    bool GetGpioBit(int port, GpioRegister reg, int bit, bool enterConfig);
    void SetGpioBit(int port, GpioRegister reg, int bit, bool on, bool enterConfig);
    int GetVoltageLevel(int n);
    void SetVoltageLevel(int n, int level);

    std::uint16_t m_wIndexPort = 0;
    std::uint16_t m_wDataPort = 0;
};

#undef TW_PURE
#undef TW_OVERRIDE
#undef TW_FINTEK_ALL_PORT_OPS
#undef TW_FINTEK_LEVEL_OPS
#undef TW_FINTEK_GPIO_OPS
