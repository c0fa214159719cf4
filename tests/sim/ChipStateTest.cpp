#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/process/UserFile.h"
#include "sim/ChipStateFile.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/chips/F71889.h"
#include "sim/profiles/DigitalPwmProfiles.h"

// The machine keeps the registers the program wrote in its chips between
// program runs, and only those: what the chips measure stays the model's.
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kMonitorIndex = 0x0A05;  // QB5136's Super I/O monitor at 0x0A00
constexpr std::uint16_t kMonitorData = 0x0A06;

// One program run on QB5136's machine, on the virtual clock.
struct MachineRun {
    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    explicit MachineRun(const fs::path& folder = {})
    {
        Machine().SetStateFolder(folder.string());
        EXPECT_TRUE(sim::BuildDigitalPwmMachine(Machine(), "QB5136", "", &parts));
        Machine().KeepChipState("QB5136@");
    }
    sim::Machine& Machine() { return system.GetMachine(); }
    void Monitor(std::uint8_t reg, std::uint8_t value)
    {
        Machine().WritePort(kMonitorIndex, reg);
        Machine().WritePort(kMonitorData, value);
    }
    void Gpio(std::uint8_t reg, std::uint8_t value)
    {
        for (std::uint8_t key : {0x87, 0x87}) Machine().WritePort(0x4E, key);
        const std::pair<std::uint8_t, std::uint8_t> writes[] = {{0x07, 0x06}, {reg, value}};
        for (const auto& [index, data] : writes) {
            Machine().WritePort(0x4E, index);
            Machine().WritePort(0x4F, data);
        }
        Machine().WritePort(0x4E, 0xAA);
    }
};

class ChipStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("tw-chip-state-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The CPU fan duty as the state file holds it; nothing without a file.
    std::optional<std::uint64_t> SavedDuty() const
    {
        const auto bytes = platform::process::ReadUserFile((m_folder / "chips.bin").string(), sim::kChipStateMaxBytes);
        if (!bytes) return std::nullopt;
        const auto state = sim::DecodeChipState(*bytes);
        EXPECT_TRUE(state);
        if (!state) return std::nullopt;
        for (const sim::ChipStateSection& chip : state->chips)
            if (chip.key == "port 004E")
                for (const auto& reg : chip.registers)
                    if (reg.address == 0x100A3) return reg.value;
        return std::nullopt;
    }

    fs::path m_folder;
};

TEST_F(ChipStateTest, KeepsWhatTheProgramWroteNotWhatTheChipsMeasure)
{
    {
        MachineRun first(m_folder);
        first.Monitor(0xA3, 0x80);  // CPU fan duty
        first.Gpio(0xD1, 0x08);     // GPIO port 5 output latch
        first.Machine().WriteMsr(0x199, 24);
        sim::SmbusBus& bus = first.Machine().Smbus();
        bus.WriteByteData(0x8C, 0x09, 0x85);  // Vcore offset
        bus.WriteByteData(0x8C, 0x1B, 0x10);  // the CPU's VID code: read-only
        bus.WriteByteData(0xD2, 0x0B, 0xB0);  // a clock chip byte on a byte transfer it does not take
        bus.WriteBlock(0xD2, 0x0B, {0x01, 0xB4});
        first.Monitor(0x72, 99);  // a temperature reading written over (not a setting)
        // What the model measures meanwhile.
        first.parts.superIo->SetFanCount(0, 3000);
        first.parts.superIo->Monitor(0x74) = 80;
        first.parts.pwm->SetLoad(90);
        first.parts.fanController->Reg(0x16) = 0x10;
    }
    MachineRun second(m_folder);
    MachineRun fresh;
    const auto& again = second.parts;
    EXPECT_EQ(again.superIo->Monitor(0xA3), 0x80);
    EXPECT_EQ(again.superIo->ConfigRegister(6, 0xD1), 0x08);
    std::uint64_t ratio = 0;
    EXPECT_TRUE(second.Machine().PeekMsr(0x199, ratio));
    EXPECT_EQ(ratio, 24u);
    EXPECT_EQ(again.pwm->Reg(0x09), 0x85);
    EXPECT_EQ(again.pwm->Reg(0x1B), 0x42);
    EXPECT_EQ(second.Machine().Smbus().FindAs<sim::RegisterFileDevice>(0xD2)->Reg(0x0B), 0xB4);
    for (std::uint8_t reg : {0x72, 0x74, 0xA0, 0xA1})
        EXPECT_EQ(again.superIo->Monitor(reg), fresh.parts.superIo->Monitor(reg)) << std::hex << int{reg};
    EXPECT_EQ(again.pwm->Reg(0x19), fresh.parts.pwm->Reg(0x19));
    EXPECT_EQ(again.fanController->Reg(0x16), fresh.parts.fanController->Reg(0x16));
}

// The machine's power-on identity (its boot identity) lasts as long as its
// chips keep what the program set: every machine start that brings the
// chips back to power-on is a new one.
TEST_F(ChipStateTest, APowerOnIdentityLastsAsLongAsTheChipsKeepTheirState)
{
    struct Case {
        const char* what;
        std::function<void(MachineRun&)> lastRun;  // in the run before the next
        std::function<void(const fs::path&)> between;
        bool samePowerOn;
    };
    const Case cases[] = {
        {"the next run", {}, {}, true},
        {"a run that set nothing, then the next", [](MachineRun&) {}, {}, true},
        {"a restart the program asked for", [](MachineRun& run) { run.system.Host().RecordReboot(); }, {}, false},
        {"a damaged state file", {}, [](const fs::path& folder) { std::ofstream(folder / "chips.bin") << "TWCS"; },
         false},
        {"no state file", {}, [](const fs::path& folder) { fs::remove(folder / "chips.bin"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_folder);
        std::string first;
        {
            MachineRun run(m_folder);
            run.Monitor(0xA3, 0x80);  // a kept register set: the chips have a state to keep
            first = run.Machine().PowerOnIdentity();
        }
        if (c.lastRun) {
            MachineRun run(m_folder);
            EXPECT_EQ(run.Machine().PowerOnIdentity(), first);
            c.lastRun(run);
        }
        if (c.between) c.between(m_folder);
        MachineRun next(m_folder);
        EXPECT_EQ(next.Machine().PowerOnIdentity() == first, c.samePowerOn);
        EXPECT_EQ(next.parts.superIo->Monitor(0xA3) == 0x80, c.samePowerOn);
    }
    // Machines that keep no state are each a power-on of their own.
    EXPECT_NE(MachineRun().Machine().PowerOnIdentity(), MachineRun().Machine().PowerOnIdentity());
    EXPECT_EQ(MachineRun().Machine().PowerOnIdentity().size(), 32u);
}

// A run that changes only CMOS (a BIOS item) leaves no chip register of its
// own, yet the CMOS it changed stays: the machine start it ran in stays too,
// on every machine, through either index/data pair. A restart begins a new one.
TEST_F(ChipStateTest, ARunThatChangesOnlyCmosKeepsItsMachineStart)
{
    for (const std::string& board : sim::ProfileNames()) {
        for (const std::uint16_t indexPort : {0x70, 0x72}) {
            SCOPED_TRACE(board + " through port " + std::to_string(indexPort));
            fs::remove_all(m_folder);
            const auto run = [this, &board] {
                auto system = std::make_unique<sim::SimulatedSystem>();
                system->GetMachine().SetStateFolder(m_folder.string());
                EXPECT_TRUE(sim::BuildProfile(board, "", system->GetMachine()));
                return system;
            };
            std::string start;
            std::uint8_t written = 0;
            {
                auto first = run();
                sim::Machine& machine = first->GetMachine();
                start = machine.PowerOnIdentity();
                std::uint8_t held = 0;
                EXPECT_TRUE(machine.WritePort(indexPort, 0x3C));
                EXPECT_TRUE(machine.ReadPort(indexPort + 1, held));
                written = static_cast<std::uint8_t>(held ^ 0x01);
                EXPECT_TRUE(machine.WritePort(indexPort + 1, written));
            }
            {
                auto next = run();
                EXPECT_EQ(next->GetMachine().PowerOnIdentity(), start);
                std::uint8_t held = 0;
                EXPECT_TRUE(next->GetMachine().WritePort(indexPort, 0x3C));
                EXPECT_TRUE(next->GetMachine().ReadPort(indexPort + 1, held));
                EXPECT_EQ(held, written);
                next->Host().RecordReboot();
            }
            EXPECT_NE(run()->GetMachine().PowerOnIdentity(), start);
        }
    }
}

// The file follows a change at once, then at most once a second (the next
// write request after that); reads never save; the last change is saved
// when the machine goes away.
TEST_F(ChipStateTest, SavedWhenAKeptRegisterChangesAtMostOnceASecond)
{
    {
        MachineRun run(m_folder);
        std::uint8_t value = 0;
        run.Machine().ReadPort(kMonitorData, value);
        run.Machine().WritePort(kMonitorIndex, 0xA3);
        run.Monitor(0xA3, 0xFF);  // the duty it already has
        EXPECT_FALSE(fs::exists(m_folder / "chips.bin")) << "nothing changed";

        run.Monitor(0xA3, 0x80);
        EXPECT_EQ(SavedDuty(), 0x80u);
        run.Monitor(0xA3, 0x40);
        run.system.Clock().Advance(999000);
        run.Machine().WritePort(kMonitorIndex, 0xA3);
        EXPECT_EQ(SavedDuty(), 0x80u);
        run.system.Clock().Advance(1000);
        run.Machine().ReadPort(kMonitorData, value);
        EXPECT_EQ(SavedDuty(), 0x80u) << "a read saved";
        run.Machine().WritePort(kMonitorIndex, 0xA3);
        EXPECT_EQ(SavedDuty(), 0x40u);

        run.Monitor(0xA3, 0x20);
        EXPECT_EQ(SavedDuty(), 0x40u);
    }
    EXPECT_EQ(SavedDuty(), 0x20u);
}

// Files whose checksum holds but whose contents do not fit are no state.
TEST(ChipStateFileTest, OnlyAWholeFileOfTheFormatDecodes)
{
    const sim::ChipState state = {"QB5136@", {{"msr", {{0x199, 24}}}, {"smbus", {{0x8C000009, 0x85}, {0x8C000013, 0x44}}}}};
    const std::string good = sim::EncodeChipState(state).value();
    ASSERT_EQ(sim::DecodeChipState(good), state);

    // Edits the body and seals it again with a right checksum.
    const auto resealed = [&](const std::function<void(std::string&)>& edit) {
        std::string body = good.substr(0, good.size() - 4);
        edit(body);
        const std::uint32_t crc = sim::Crc32(body);
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(crc >> (8 * i)));
        return body;
    };
    // Offsets: magic 0-3, version 4-5, build length 6-7, build 8-14, chip
    // count 15-16, "msr" at 19, its count at 22, its register at 26.
    struct Case {
        const char* name;
        std::function<void(std::string&)> edit;
    };
    const Case cases[] = {
        {"another magic", [](std::string& b) { b[0] = 'X'; }},
        {"another format version", [](std::string& b) { b[4] = 2; }},
        {"a register count past the end", [](std::string& b) { b[22] = 9; }},
        {"registers out of order", [](std::string& b) { b.replace(b.size() - 24, 4, std::string("\x14\x00\x00\x8C", 4)); }},
        {"a chip too many", [](std::string& b) { b[15] = 3; }},
        {"bytes after the last chip", [](std::string& b) { b += '\0'; }},
        {"a build text past the end", [](std::string& b) { b[6] = static_cast<char>(0xFF); }},
    };
    for (const Case& c : cases) EXPECT_FALSE(sim::DecodeChipState(resealed(c.edit))) << c.name;
    EXPECT_TRUE(sim::DecodeChipState(resealed([](std::string&) {})));
    EXPECT_FALSE(sim::DecodeChipState(good.substr(0, good.size() - 1)));
    EXPECT_EQ(sim::Crc32("123456789"), 0xCBF43926u);  // the standard check value
}

}  // namespace

// Every text's length is a u16: the longest that fits comes back whole, one
// byte more is not encoded at all (a wrapped length would make a file its own
// reader rejects).
TEST(ChipStateFileTest, TextsLongerThanTheirLengthFieldAreNotEncoded)
{
    struct Case {
        std::size_t buildBytes;
        std::size_t keyBytes;
        bool encoded;
    };
    for (const Case c : {Case{65535, 3, true}, Case{65536, 3, false}, Case{70007, 3, false}, Case{7, 65535, true},
                         Case{7, 65536, false}}) {
        SCOPED_TRACE(std::to_string(c.buildBytes) + "/" + std::to_string(c.keyBytes));
        const sim::ChipState state = {std::string(c.buildBytes, '1'), {{std::string(c.keyBytes, 'k'), {{0x199, 24}}}}};
        const auto bytes = sim::EncodeChipState(state);
        ASSERT_EQ(bytes.has_value(), c.encoded);
        if (bytes) {
            EXPECT_EQ(sim::DecodeChipState(*bytes), state);
        }
    }
}
