#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/driver/SmbusUses.h"
#include "sim/Machine.h"
#include "sim/SmbusBus.h"
#include "sim/Violations.h"

namespace sim {

// Who is using a host controller's registers: a thread that sets up a transfer
// owns the host until the transfer is over (how a host tells that differs).
// Another thread touching the registers meanwhile interleaves two transfers;
// each such interleave is flagged once, however many registers it touches:
// a new one begins when the owner has touched the host again in between.
class HostOwnership {
public:
    HostOwnership(Violations& violations, std::string name) : m_violations(violations), m_name(std::move(name)) {}
    void Touch();    // any register access
    void Acquire();  // set-up access (address, command, data, start)
    void Release();  // the transfer is over
    bool Owned() const { return m_owner != 0; }
    bool OwnedByCaller() const;

private:
    Violations& m_violations;
    std::string m_name;
    std::uint32_t m_owner = 0;
    bool m_flagged = false;
};

// How a simulated host completes transfers: the number of status polls that
// still read busy after a start, a host that never finishes, and a status that
// reads a fixed value whatever is written (a stuck status register).
struct HostTiming {
    std::uint32_t busyPolls = 1;
    bool stuckBusy = false;
    std::optional<std::uint8_t> stuckStatus;
};

// What a host controller model shares: its timing, the transfer in flight
// (flagging one started over another), ownership of its registers and the
// bus transaction a protocol stands for.
class SmbusHostModel : public PortDevice {
public:
    // The host's registers: a transfer's writes are the bus's to refuse.
    bool SelectsOnly(std::uint16_t) const override { return true; }
    HostTiming& Timing() { return m_timing; }
    std::uint32_t TransfersStarted() const { return m_started; }
    std::uint16_t Base() const { return m_base; }
    bool Busy() const { return m_busy; }

protected:
    enum class Protocol { Quick, ByteData, WordData, Unsupported };
    // What a host takes from its registers when a transfer starts: the
    // protocol, the slave and direction, the command. Writes to those
    // registers while it runs do not change it.
    struct Transfer {
        Protocol protocol = Protocol::Unsupported;
        std::uint8_t address = 0;
        bool read = false;
        std::uint8_t command = 0;
        // The byte that started it (control or protocol register).
        std::uint8_t start = 0;
    };

    SmbusHostModel(platform::driver::SmbusFamily family, std::uint16_t base, SmbusBus& bus, Machine& machine,
                   std::string name);

    // Starts the transfer; a start while one is in flight is flagged and
    // ignored. A transfer the machine's board never makes (its slave,
    // direction and kind) is flagged, and runs as the silicon runs it.
    void Start(const Transfer& transfer);
    // One status poll while busy: counts the busy time down and completes the
    // transfer once it has run out.
    void Poll();
    void Abort() { m_busy = false; }
    // The transfer started last; data0/data1 are the host's data registers.
    bool Transact(std::uint8_t& data0, std::uint8_t& data1);
    const Transfer& Started() const { return m_transfer; }
    // Performs the transfer and sets the host's status.
    virtual void Complete() = 0;

    HostOwnership m_ownership;

private:
    void Finish();

    platform::driver::SmbusFamily m_family;
    Machine& m_machine;
    std::uint16_t m_base;
    SmbusBus& m_bus;
    Transfer m_transfer;
    Violations& m_violations;
    std::string m_name;
    HostTiming m_timing;
    std::uint32_t m_pollsLeft = 0;
    std::uint32_t m_started = 0;
    bool m_busy = false;
};

// The PIIX4-style host of the Intel ICH/PCH and AMD SB7xx south bridges:
// status +0 (bit 0 busy, 1 done, 2 device error, 3 bus error, 4 failed,
// 5 alert, 6 in use on Intel; bits 1-7 write-1-to-clear), control +2 (bit 6
// start, bit 1 kill, protocol in bits 4:2), command +3, address +4 (bit 0 =
// read), data 0 +5, data 1 +6, block data +7. On Intel a status read sets
// INUSE and writing 1 to it releases the host, so a finished transfer reads
// 0x42; the SB7xx has no such semaphore and reads 0x02.
class PiixSmbusHost final : public SmbusHostModel {
public:
    enum class Kind { IntelIch, AmdSb7xx };
    static constexpr std::uint8_t kBusy = 0x01;
    static constexpr std::uint8_t kInterrupt = 0x02;
    static constexpr std::uint8_t kDeviceError = 0x04;
    static constexpr std::uint8_t kFailed = 0x10;
    static constexpr std::uint8_t kInUse = 0x40;

    PiixSmbusHost(Kind kind, std::uint16_t base, SmbusBus& bus, Machine& machine);

    std::uint8_t ReadPort(std::uint16_t port) override;
    std::uint8_t PeekPort(std::uint16_t port) override;
    void WritePort(std::uint16_t port, std::uint8_t value) override;

    // Sets the status register as a previous user left it.
    void SetStatus(std::uint8_t status) { m_regs[0] = status & 0xFE; }
    std::uint8_t Register(std::uint8_t offset) const { return m_regs[offset & 0x0F]; }

private:
    void Complete() override;
    std::uint8_t Status() const { return static_cast<std::uint8_t>(m_regs[0] | (Busy() ? kBusy : 0)); }

    Kind m_kind;
    std::uint8_t m_regs[16]{};
};

// The nForce-style host of the NVIDIA MCP chipsets: two controllers, each with
// protocol +0 (writing it starts: bit 0 read, 0x06 byte data, 0x08 word data),
// status +1 (0x80 done, 0x40 alarm, error code in bits 4:0; a device that does
// not answer gives 0x90), address +2 (8-bit form), command +3, data +4 (+5 high
// byte of a word). Controller 1 serves the machine's bus, controller 2 a bus of
// its own. Their I/O bases are in PCI 0:1.1 registers 0x20 and 0x24.
// The host has no in-use semaphore and nothing needs clearing between
// transfers: a transfer is over once its user has read the status that shows
// it done, and for a read that succeeded, once it has read the data.
class NvidiaSmbusHost {
public:
    static constexpr std::uint8_t kDone = 0x80;
    static constexpr std::uint8_t kNoAcknowledge = 0x10;

    // A controller with a bus of its own keeps that bus's devices' registers.
    class Controller final : public SmbusHostModel, public KeptRegisters {
    public:
        Controller(std::uint16_t base, SmbusBus& bus, Machine& machine, std::string name,
                   std::shared_ptr<SmbusBus> ownedBus = nullptr);
        std::uint8_t ReadPort(std::uint16_t port) override;
        std::uint8_t PeekPort(std::uint16_t port) override;
        void WritePort(std::uint16_t port, std::uint8_t value) override;
        void SetStatus(std::uint8_t status) { m_regs[1] = status; }
        std::uint8_t Register(std::uint8_t offset) const { return m_regs[offset & 0x07]; }
        SmbusBus& Bus() { return m_ownBus; }

        std::vector<KeptRegisters::Register> SetRegisters() const override;
        bool CanRestore(const KeptRegisters::Register& reg) const override;
        void Restore(const KeptRegisters::Register& reg) override;
        std::uint64_t Changes() const override;

    private:
        void Complete() override;
        // The user read status: a finished transfer it has now seen ends, or
        // waits for its data to be fetched.
        void SeenStatus(std::uint8_t status);

        enum class Phase { Idle, Running, DataReady };
        Phase m_phase = Phase::Idle;
        std::shared_ptr<SmbusBus> m_ownedBus;  // keeps the second bus alive while mapped
        SmbusBus& m_ownBus;
        std::uint8_t m_regs[8]{};
    };

    NvidiaSmbusHost(Machine& machine, std::uint16_t base1, std::uint16_t base2);
    Controller& First() { return *m_first; }
    Controller& Second() { return *m_second; }
    // The bus behind the second controller.
    SmbusBus& SecondBus() { return m_second->Bus(); }

private:
    std::shared_ptr<Controller> m_first;
    std::shared_ptr<Controller> m_second;
};

// The Intel host at I/O 0x400-0x41F on the machine's bus, its base published
// in PCI 0:1F.3 (BAR4, register 0x20).
std::shared_ptr<PiixSmbusHost> AttachIntelSmbusHost(Machine& machine);
// The SB7xx host at I/O 0xB00-0xB0F on the machine's bus, its base published
// in PCI 0:14.0 (register 0x90, bit 0 enabled).
std::shared_ptr<PiixSmbusHost> AttachAtiSmbusHost(Machine& machine);
// The two NVIDIA controllers; their bases are published in PCI 0:1.1.
std::shared_ptr<NvidiaSmbusHost> AttachNvidiaSmbusHost(Machine& machine, std::uint16_t base1 = 0x1C00,
                                                       std::uint16_t base2 = 0x1C40);
// PCI 0:1.1 of an NVIDIA MCP (SMBus bases, chipset register base), created on first use.
PciFunction& NvidiaSmbusFunction(Machine& machine);

}  // namespace sim
