#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "board/BoardBase.h"
#include "board/BoardClasses.h"
#include "board/BoardTestMachine.h"
#include "board/SystemInfo.h"
#include "hw/HardwareIo.h"
#include "hw/clockgen/NVidiaClockGens.h"
#include "hw/clockgen/SmbusClockGens.h"
#include "hw/fan/SmbusFanController.h"
#include "hw/smbus/ATISMBus.h"
#include "hw/smbus/IntelSMBus.h"
#include "hw/smbus/NVidiaSMBus.h"
#include "hw/spd/DDR3SPD.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/identity/SimIdentity.h"

namespace {

// A board of any row of the class table whose own operations record when
// the construction sequence calls them.
class OrderBoard final : public BoardBase {
public:
    OrderBoard(HardwareIo* io, const char* className, int detectedVersion)
        : BoardBase(io), m_detectedVersion(detectedVersion)
    {
        Construct(board::BoardClassOf(className), [this] { BuildItem8Options(); });
    }

    void BuildItem0Options() override
    {
        m_spdBeforeBuilders = m_pSPD != nullptr;
        m_brandBeforeBuilders = m_strCpuBrand;
        Log("B0");
    }
    void BuildItem1Options() override { Log("B1"); }
    void BuildItem2Options() override { Log("B2"); }
    void BuildItem3Options() override { Log("B3"); }
    void BuildItem4Options() override { Log("B4"); }
    void BuildItem5Options() override { Log("B5"); }
    void BuildItem6Options() override { Log("B6"); }
    void BuildItem7Options() override { Log("B7"); }
    void BuildItem8Options() { Log("B8"); }  // the class's own, non-virtual
    void BuildEfficiencyCurve() override { Log("Curve"); }
    void InitFanAlarmLimits() override
    {
        Log("Fans");
        BoardBase::InitFanAlarmLimits();
    }
    int GetItem1CurrentIndex() override
    {
        Log("Item1");
        return 3;
    }
    int DetectBoardVersion() override
    {
        Log("Version");
        return m_detectedVersion++;  // a second read would differ
    }
    int GetCpuPhaseMode() override
    {
        Log("PhaseMode");
        return 4;
    }

    void Log(const char* step) { m_log.emplace_back(step); }

    std::vector<std::string> m_log;
    int m_detectedVersion;
    bool m_spdBeforeBuilders = false;
    std::string m_brandBeforeBuilders;

    SMBus* Smbus() const { return m_pSMBus; }
    ClockGen* Clock() const { return m_pClockGen; }
    SmbusFanController* FanController() const { return m_pFanController; }
    bool HasChipsAndBios() const { return m_pSuperIO && m_pSetupItems && m_pProfiles; }
    const std::vector<std::uint8_t>& Thresholds() const { return m_vecPhaseThresholds; }
    const std::vector<std::uint8_t>& Control() const { return m_vecPhaseControl; }
    int Item1Step() const { return m_nItem1Step; }
    int PhaseMode() const { return m_nPhaseMode; }
    const std::string& Brand() const { return m_strCpuBrand; }
    const std::string& CodeName() const { return m_strCpuCodeName; }
};

// A simulated machine with an Intel Core i5-750 and, unless told otherwise,
// the SMBus host of the given kind with one DDR3 module.
struct BoardMachine {
    explicit BoardMachine(board::SmbusKind kind, bool withBasics = true)
    {
        sim::SetCpuIdentity(machine, sim::cpus::CoreI5_750());
        if (withBasics) AddBoardBasics(machine, kind);
    }
    sim::SimulatedSystem system;
    sim::Machine& machine = system.GetMachine();
    sim::SimIdentityProviders identity{machine};
    HardwareIo io;
};

using BoardConstruction = ::testing::Test;

struct OrderCase {
    const char* className;
    std::vector<std::string> steps;
};

TEST_F(BoardConstruction, CallsTheBoardsOperationsInTheClassOrder)
{
    const std::vector<OrderCase> cases = {
        {"QB5136", {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "Curve", "Fans", "Item1", "Version", "PhaseMode"}},
        {"QB5104", {"B0", "B1", "B2", "B3", "B4", "B7", "B5", "B6", "Curve", "Fans", "Item1", "Version"}},
        {"QB5112", {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "Version", "Curve", "Fans", "Item1", "PhaseMode"}},
        {"QB5123", {"Version", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "Curve", "Fans", "Item1"}},
        {"QB5124_1", {"Version", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "Curve", "Fans", "Item1"}},
        {"QB5122", {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "Curve", "Fans", "Item1", "Version"}},
        {"QB5121", {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "Curve", "Fans", "Item1", "Version"}},
    };
    for (const OrderCase& c : cases) {
        BoardMachine machine(board::BoardClassOf(c.className).smbus);
        OrderBoard board(&machine.io, c.className, 7);
        EXPECT_EQ(board.m_log, c.steps) << c.className;
        EXPECT_TRUE(board.m_spdBeforeBuilders) << c.className;
        EXPECT_EQ(board.GetBoardVersion(), 7) << c.className;  // read once, cached
        EXPECT_EQ(board.DetectBoardVersion(), 8) << c.className;
        EXPECT_EQ(board.GetBoardVersion(), 7) << c.className;
        EXPECT_EQ(board.Item1Step(), 3) << c.className;
    }
}

// Every class gets the SMBus host of its chipset, its clock chip, the fan
// controller where it has one, its BIOS objects and SPD reader, the fan
// limits, its totals rule, and phase tables on Intel boards only.
TEST_F(BoardConstruction, EveryClassBuildsItsChipsAndTables)
{
    const std::map<board::SmbusKind, std::type_index> smbusTypes = {
        {board::SmbusKind::Intel, typeid(IntelSMBus)},
        {board::SmbusKind::Ati, typeid(ATISMBus)},
        {board::SmbusKind::NVidia, typeid(NVidiaSMBus)},
    };
    const std::map<board::ClockChip, std::type_index> clockTypes = {
        {board::ClockChip::RTM880N793, typeid(RTM880N793)},   {board::ClockChip::NVidiaMCP68, typeid(NVidiaMCP68)},
        {board::ClockChip::NVidiaMCP72P, typeid(NVidiaMCP72P)}, {board::ClockChip::ICS9LPRS113, typeid(ICS9LPRS113)},
        {board::ClockChip::ICS9LPRS134, typeid(ICS9LPRS134)}, {board::ClockChip::ICS9LRS411X, typeid(ICS9LRS411X)},
        {board::ClockChip::RTM875T605, typeid(RTM875T605)},   {board::ClockChip::ICS9LRS4105, typeid(ICS9LRS4105)},
        {board::ClockChip::ICS9LPRS477, typeid(ICS9LPRS477)},
    };
    int withFan = 0;
    int withTotals = 0;
    for (const board::BoardClassInfo& info : board::AllBoardClasses()) {
        BoardMachine machine(info.smbus);
        OrderBoard board(&machine.io, info.name, 1);
        SCOPED_TRACE(info.name);

        ASSERT_NE(board.Smbus(), nullptr);
        EXPECT_EQ(std::type_index(typeid(*board.Smbus())), smbusTypes.at(info.smbus));
        ASSERT_NE(board.Clock(), nullptr);
        EXPECT_EQ(std::type_index(typeid(*board.Clock())), clockTypes.at(info.clock));
        EXPECT_EQ(board.FanController() != nullptr, info.fanController);
        withFan += info.fanController;
        EXPECT_TRUE(board.HasChipsAndBios());
        EXPECT_NE(dynamic_cast<DDR3SPD*>(board.m_pSPD), nullptr);
        EXPECT_TRUE(machine.system.Host().FatalMessages().empty());

        for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(board.GetFanAlarmLimit(fan), 1000);
        EXPECT_EQ(board.GetFanAlarmLimit(5), 0);

        // Energy: power integrated over the time between samples.
        std::uint64_t nowMicros = 0;
        board.SetEnergyClock([&nowMicros] { return nowMicros; });
        EXPECT_EQ(board.GetTotalPowerSaving(), 0.0);
        board.AddPowerSaving(2.5);       // starts the count
        board.AddPowerConsumption(10.0);
        nowMicros += 1800000000;         // half an hour
        board.AddPowerSaving(1.25);
        board.AddPowerConsumption(10.0);
        EXPECT_DOUBLE_EQ(board.GetTotalPowerSaving(), info.totals ? 0.625 : 0.0);
        EXPECT_DOUBLE_EQ(board.GetTotalPowerConsumption(), info.totals ? 5.0 : 0.0);
        withTotals += info.totals;

        if (info.IsIntel()) {
            const board::PhaseTables tables = board::PhaseTablesOf(info.phases, 1);
            EXPECT_EQ(board.Thresholds(), std::vector<std::uint8_t>(tables.thresholds.begin(), tables.thresholds.end()));
            EXPECT_EQ(board.Control(), std::vector<std::uint8_t>(tables.control.begin(), tables.control.end()));
            EXPECT_EQ(board.Thresholds().size(), 8u);
            EXPECT_EQ(board.m_brandBeforeBuilders, SystemInfo().GetCpuBrandString());
        } else {
            EXPECT_TRUE(board.Thresholds().empty());
            EXPECT_TRUE(board.Control().empty());
            EXPECT_TRUE(board.Brand().empty());
        }
        EXPECT_EQ(board.CodeName().empty(), !info.codeName);
        EXPECT_EQ(board.PhaseMode(), info.phaseModeCached ? 4 : 0);
    }
    EXPECT_EQ(withFan, 11);
    EXPECT_EQ(withTotals, 24);
}

TEST_F(BoardConstruction, VersionZeroSelectsTheOtherPhaseTablesOfQB5112AndQB5116)
{
    for (const char* className : {"QB5112", "QB5116"}) {
        for (int version : {0, 1, 2}) {
            BoardMachine machine(board::SmbusKind::Intel);
            OrderBoard board(&machine.io, className, version);
            if (version == 0) {
                EXPECT_EQ(board.Thresholds(), (std::vector<std::uint8_t>{86, 86, 86, 86, 86, 49, 28, 11})) << className;
                EXPECT_EQ(board.Control(), (std::vector<std::uint8_t>{68, 68, 67, 33})) << className;
            } else {
                EXPECT_EQ(board.Thresholds(), (std::vector<std::uint8_t>{86, 86, 86, 78, 66, 49, 28, 11})) << className;
                EXPECT_EQ(board.Control(), (std::vector<std::uint8_t>{102, 101, 67, 33})) << className;
            }
        }
    }
}

TEST_F(BoardConstruction, CopiesTheCpuBrandAndCodeNameOfTheIntelBoards)
{
    BoardMachine machine(board::SmbusKind::Intel);
    OrderBoard board(&machine.io, "QB5134", 1);
    SystemInfo info;
    EXPECT_EQ(board.Brand(), info.GetCpuBrandString());
    EXPECT_NE(board.Brand().find("i5 CPU"), std::string::npos) << board.Brand();
    EXPECT_EQ(board.CodeName(), info.GetCpuInfoItem(1));
}

TEST_F(BoardConstruction, NoMemoryModuleIsFatalBeforeTheBuilders)
{
    BoardMachine machine(board::SmbusKind::Intel, false);
    sim::AttachIntelSmbusHost(machine.machine);
    OrderBoard board(&machine.io, "QB5136", 1);
    EXPECT_EQ(machine.system.Host().FatalMessages(), std::vector<std::string>{"Unknown DDR!"});
    EXPECT_EQ(board.m_pSPD, nullptr);
    EXPECT_FALSE(board.m_spdBeforeBuilders);
}

TEST_F(BoardConstruction, SharedDerivedQuantitiesAndTexts)
{
    class MeterBoard final : public BoardBase {
    public:
        explicit MeterBoard(HardwareIo* io) : BoardBase(io) {}
        int GetBaseClock() override { return 133; }
        float GetCpuRatio() override { return 21.5f; }
        double GetInputVoltage() override { return m_inputVoltage; }
        double GetInputCurrent() override { return 4.0; }
        double GetCpuVoltage() override { return 1.0625; }
        double GetCpuCurrent() override { return 40.0; }
        double GetPowerSavingPercent() override { return 12.25; }
        double m_inputVoltage = 12.0;
    };
    BoardMachine machine(board::SmbusKind::Intel, false);
    MeterBoard board(&machine.io);
    EXPECT_EQ(board.GetCpuClock(), 2859);  // 133 x 21.5 = 2859.5, truncated
    EXPECT_DOUBLE_EQ(board.GetInputPower(), 48.0);
    EXPECT_DOUBLE_EQ(board.GetCpuPower(), 42.5);
    EXPECT_EQ(board.GetCpuPowerText(), "42.500 W");
    EXPECT_EQ(board.GetEfficiencyText(), "88.5 %");  // 88.541...
    EXPECT_EQ(board.GetPowerSavingText(), "12.3 %");
    EXPECT_EQ(board.GetFanLevelText(0), "50 %");
    EXPECT_EQ(board.GetFanLevelText(1), "75 %");
    EXPECT_EQ(board.GetFanLevelText(2), "100 %");
    board.m_inputVoltage = 0.0;  // no input power: no efficiency rather than a division by zero
    EXPECT_EQ(board.GetEfficiency(), 0.0);
    EXPECT_EQ(board.GetEfficiencyText(), "0.0 %");
    board.m_inputVoltage = -12.0;  // only a zero input is left out; a negative one divides as it reads
    EXPECT_DOUBLE_EQ(board.GetEfficiency(), -42.5 / 48.0 * 100.0);
    EXPECT_EQ(board.GetInfoString(50), "");
    EXPECT_EQ(board.GetTotalPowerSaving(), 0.0);  // not constructed: no totals
}

}  // namespace
