/*
 * Tests how BoardBase's construction sequence builds each board class on a simulated machine.
 * OrderBoard overrides every step the sequence can call, logs each call and exposes the protected
 * members that construction fills in. BoardMachine gives each board a CPU identity and, by
 * default, the SMBus host of its kind with one DDR3 module, which construction needs. The tests
 * check the call order for each class, compare every class-table row and the objects it yields
 * against ClassRows, and cover phase tables chosen by board version, the copied CPU texts, the
 * fatal path with no memory module, and BoardBase's derived readings and texts without
 * construction.
 */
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
    // detectedVersion is the first value DetectBoardVersion returns; later reads count up from it,
    // so the tests can tell whether the version was read more than once.
    OrderBoard(HardwareIo* io, const char* className, int detectedVersion)
        : BoardBase(io), m_detectedVersion(detectedVersion)
    {
        // Construct runs from OrderBoard's own constructor body, where virtual calls reach
        // OrderBoard's overrides; from BoardBase's constructor they would not. BuildItem8Options
        // is not virtual, so the class's item 8 builder is handed over as a callback, and it is
        // logged only for classes whose sequence calls it.
        Construct(board::BoardClassOf(className), [this] { BuildItem8Options(); });
    }

    void BuildItem0Options() override
    {
        // Captured at the first builder, so the tests can check that the SPD reader and the CPU
        // brand already exist when the builders start.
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
    // Reached only through the lambda passed to Construct.
    void BuildItem8Options() { Log("B8"); }  // the class's own, non-virtual
    void BuildEfficiencyCurve() override { Log("Curve"); }
    void InitFanAlarmLimits() override
    {
        Log("Fans");
        // Chains to the base so the real fan alarm limits are still set; the tests read them back.
        BoardBase::InitFanAlarmLimits();
    }
    int GetItem1CurrentIndex() override
    {
        Log("Item1");
        // Construction stores this index, so Item1Step() later reads 3.
        return 3;
    }
    int DetectBoardVersion() override
    {
        Log("Version");
        // Post-increment: with 7 given, the first call returns 7 and leaves 8, so any second read
        // during construction would cache a different value.
        return m_detectedVersion++;  // a second read would differ
    }
    int GetCpuPhaseMode() override
    {
        Log("PhaseMode");
        // PhaseMode() reads 4 only for classes that cache this value; the others keep 0.
        return 4;
    }

    void Log(const char* step) { m_log.emplace_back(step); }

    std::vector<std::string> m_log;
    int m_detectedVersion;
    bool m_spdBeforeBuilders = false;
    std::string m_brandBeforeBuilders;

    // Accessors that expose protected BoardBase state to the tests.
    SMBus* Smbus() const { return m_pSMBus; }
    ClockGen* Clock() const { return m_pClockGen; }
    SmbusFanController* FanController() const { return m_pFanController; }
    // True only when the Super I/O, the setup items and the profiles all exist.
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
    // withBasics false leaves the SMBus empty, so a test can attach only part of the hardware or
    // none at all.
    explicit BoardMachine(board::SmbusKind kind, bool withBasics = true)
    {
        sim::SetCpuIdentity(machine, sim::cpus::CoreI5_750());
        if (withBasics) AddBoardBasics(machine, kind);
    }
    sim::SimulatedSystem system;
    // Members initialize in declaration order, so system exists before this reference binds to its
    // machine and before identity uses that reference.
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
    // The sequences differ by class: QB5104 runs B7 before B5 and B6; the version is read after
    // the builders for QB5112, before B0 for QB5123 and QB5124_1, and after Item1 otherwise.
    // PhaseMode appears only where the phase mode is cached, and B8 only where the class has an
    // item 8 builder.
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
        // The SMBus kind comes from the class table, so the board finds the host its chipset
        // expects.
        BoardMachine machine(board::BoardClassOf(c.className).smbus);
        OrderBoard board(&machine.io, c.className, 7);
        EXPECT_EQ(board.m_log, c.steps) << c.className;
        EXPECT_TRUE(board.m_spdBeforeBuilders) << c.className;
        // Trace: construction read 7, leaving 8; the direct call returns 8, yet GetBoardVersion
        // still returns 7, so the version is read once and cached.
        EXPECT_EQ(board.GetBoardVersion(), 7) << c.className;  // read once, cached
        EXPECT_EQ(board.DetectBoardVersion(), 8) << c.className;
        EXPECT_EQ(board.GetBoardVersion(), 7) << c.className;
        EXPECT_EQ(board.Item1Step(), 3) << c.className;
    }
}

// The phase tables of the Intel classes, as the class table groups them
// (board version 1 for the two whose tables depend on it).
struct PhaseValues {
    std::vector<std::uint8_t> thresholds;
    std::vector<std::uint8_t> control;
};
// Empty tables, for the classes that build none.
const PhaseValues kNone{};
const PhaseValues kPwm{{82, 72, 54, 46, 42, 31, 19, 11}, {135, 101, 67, 33}};
const PhaseValues k5136{{102, 88, 74, 63, 54, 42, 28, 11}, {135, 101, 67, 33}};
// The tables QB5112 and QB5116 get at version 1.
const PhaseValues kByVersion{{86, 86, 86, 78, 66, 49, 28, 11}, {102, 101, 67, 33}};
const PhaseValues k5134{{82, 66, 63, 57, 49, 44, 31, 15}, {135, 101, 67, 33}};
const PhaseValues k5104{{44, 38, 30, 24, 19, 14, 7, 3}, {7, 101, 67, 33}};
const PhaseValues kCommon{{152, 131, 104, 79, 56, 31, 8, 11}, {1, 35, 69, 103}};

// One row per class: what its construction builds and how.
struct ClassRow {
    const char* name;
    int boardId;
    int family;
    // std::type_index wraps the std::type_info returned by typeid so it can be stored and
    // compared; it is matched against the dynamic type of the built chip.
    std::type_index smbus;
    std::type_index clock;
    bool fan;
    board::Layout layout;
    bool totals;
    bool codeName;
    board::VersionRead version;
    bool item7Before5And6;
    bool item8Builder;
    bool phaseModeCached;
    bool item4Int;
    // A reference to one of the namespace-scope tables above, which outlive every row.
    const PhaseValues& phases;
};

// Built once on first use. Suffixed names take the model number times ten plus the suffix digit as
// their id, so QB5102_2 gets 51022.
const std::vector<ClassRow>& ClassRows()
{
    using L = board::Layout;
    using V = board::VersionRead;
    static const std::vector<ClassRow> rows = {
        {"QB5101", 5101, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5102", 5102, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5102_2", 51022, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5103", 5103, 14, typeid(IntelSMBus), typeid(ICS9LPRS113), false, L::C, false, true, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5104", 5104, 14, typeid(IntelSMBus), typeid(ICS9LPRS134), true, L::C, true, true, V::AfterStartupIndex, true, false, false, false, k5104},
        {"QB5105", 5105, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5106", 5106, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5107", 5107, 11, typeid(ATISMBus), typeid(RTM880N793), true, L::A, false, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5108", 5108, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP72P), false, L::A, true, false, V::AfterStartupIndex, false, false, false, false, kNone},
        {"QB5109", 5109, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), true, L::B, true, false, V::AfterStartupIndex, false, false, true, false, kPwm},
        {"QB5110", 5110, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), true, L::B, true, false, V::AfterStartupIndex, false, false, true, false, kPwm},
        {"QB5111", 5111, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), true, L::B, true, false, V::AfterStartupIndex, false, false, true, false, kPwm},
        {"QB5112", 5112, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, true, false, V::AfterBuilders, false, false, true, false, kByVersion},
        {"QB5113", 5113, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), true, L::B, true, false, V::AfterStartupIndex, false, false, true, false, kPwm},
        {"QB5114", 5114, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), true, L::B, true, false, V::AfterStartupIndex, false, false, true, false, kPwm},
        {"QB5115", 5115, 13, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5116", 5116, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, true, false, V::AfterBuilders, false, false, true, false, kByVersion},
        {"QB5117", 5117, 13, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5118", 5118, 13, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5119", 5119, 14, typeid(IntelSMBus), typeid(RTM875T605), false, L::C, false, true, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5119_7", 51197, 14, typeid(IntelSMBus), typeid(RTM875T605), false, L::C, false, true, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5120", 5120, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5120_1", 51201, 11, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5121", 5121, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), false, L::A, true, false, V::AfterStartupIndex, false, false, false, false, kNone},
        {"QB5121_1", 51211, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), false, L::A, true, false, V::AfterStartupIndex, false, false, false, false, kNone},
        {"QB5121_2", 51212, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), false, L::A, true, false, V::AfterStartupIndex, false, false, false, false, kNone},
        {"QB5122", 5122, 12, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, true, kNone},
        {"QB5122_2", 51222, 12, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, true, kNone},
        {"QB5123", 5123, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), true, L::A, false, false, V::BeforeBuilders, false, true, false, false, kNone},
        {"QB5123_2", 51232, 15, typeid(NVidiaSMBus), typeid(NVidiaMCP68), true, L::A, false, false, V::BeforeBuilders, false, true, false, false, kNone},
        {"QB5124", 5124, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::BeforeBuilders, false, true, false, false, kNone},
        {"QB5124_1", 51241, 11, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::BeforeBuilders, false, true, false, false, kNone},
        {"QB5125", 5125, 13, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5126", 5126, 13, typeid(IntelSMBus), typeid(ICS9LRS4105), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5127", 5127, 13, typeid(IntelSMBus), typeid(ICS9LRS411X), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5128", 5128, 13, typeid(IntelSMBus), typeid(ICS9LRS4105), false, L::C, false, true, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5129", 5129, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5129_3", 51293, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5130", 5130, 12, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5130_3", 51303, 11, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5130_4", 51304, 11, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5131", 5131, 12, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5132", 5132, 13, typeid(IntelSMBus), typeid(ICS9LRS4105), false, L::C, false, false, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5133", 5133, 10, typeid(ATISMBus), typeid(RTM880N793), false, L::A, true, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5134", 5134, 14, typeid(IntelSMBus), typeid(ICS9LPRS134), true, L::C, true, true, V::AfterStartupIndex, true, false, false, false, k5134},
        {"QB5135", 5135, 13, typeid(IntelSMBus), typeid(ICS9LRS4105), false, L::C, false, true, V::AfterStartupIndex, false, false, false, false, kCommon},
        {"QB5136", 5136, 3, typeid(IntelSMBus), typeid(ICS9LRS411X), true, L::B, true, false, V::AfterStartupIndex, false, false, true, false, k5136},
        {"QB5137", 5137, 11, typeid(ATISMBus), typeid(ICS9LPRS477), false, L::A, false, false, V::AfterStartupIndex, false, true, false, false, kNone},
        {"QB5138", 5138, 12, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, true, kNone},
        {"QB5138_1", 51381, 11, typeid(ATISMBus), typeid(RTM880N793), false, L::A, false, false, V::AfterStartupIndex, false, true, false, true, kNone},
        {"QB5139", 5139, 14, typeid(IntelSMBus), typeid(ICS9LPRS113), false, L::C, false, true, V::AfterStartupIndex, false, false, false, false, kCommon},
    };
    return rows;
}

// Every class gets the SMBus host of its chipset, its clock chip, the fan
// controller where it has one, its BIOS objects and SPD reader, the fan
// limits, its totals rule and its phase tables; and the class table holds
// each class's row as the construction template describes it.
TEST_F(BoardConstruction, EveryClassBuildsItsChipsAndTables)
{
    // The row names are distinct and each must be found, so equal sizes also mean that no class in
    // the table lacks a row.
    ASSERT_EQ(board::AllBoardClasses().size(), ClassRows().size());
    for (const ClassRow& row : ClassRows()) {
        SCOPED_TRACE(row.name);
        const board::BoardClassInfo* info = board::FindBoardClass(row.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->boardId, row.boardId);
        EXPECT_EQ(info->family, row.family);
        EXPECT_EQ(info->layout, row.layout);
        EXPECT_EQ(info->version, row.version);
        EXPECT_EQ(info->item7Before5And6, row.item7Before5And6);
        EXPECT_EQ(info->item8Builder, row.item8Builder);
        EXPECT_EQ(info->item4Int, row.item4Int);

        // The machine's host follows the table's SMBus kind, the same value the row's smbus type
        // is checked against below.
        BoardMachine machine(info->smbus);
        // Version 1 gives QB5112 and QB5116 the kByVersion tables listed in their rows.
        OrderBoard board(&machine.io, row.name, 1);
        ASSERT_NE(board.Smbus(), nullptr);
        // typeid on a dereferenced polymorphic pointer yields the dynamic type of the chip, not
        // the declared SMBus type.
        EXPECT_EQ(std::type_index(typeid(*board.Smbus())), row.smbus);
        ASSERT_NE(board.Clock(), nullptr);
        EXPECT_EQ(std::type_index(typeid(*board.Clock())), row.clock);
        EXPECT_EQ(board.FanController() != nullptr, row.fan);
        EXPECT_TRUE(board.HasChipsAndBios());
        // The module that BoardMachine attaches reports memory type 11 in SPD byte 2, so a DDR3
        // reader is expected.
        EXPECT_NE(dynamic_cast<DDR3SPD*>(board.m_pSPD), nullptr);
        // With a module present, construction reports nothing fatal.
        EXPECT_TRUE(machine.system.Host().FatalMessages().empty());

        // Fans 0 to 4 get a limit of 1000; index 5 reads 0.
        for (int fan = 0; fan < 5; ++fan) EXPECT_EQ(board.GetFanAlarmLimit(fan), 1000);
        EXPECT_EQ(board.GetFanAlarmLimit(5), 0);

        // Energy: power integrated over the time between samples.
        std::uint64_t nowMicros = 0;
        // An injected clock in microseconds, so the time between samples is exact.
        board.SetEnergyClock([&nowMicros] { return nowMicros; });
        EXPECT_EQ(board.GetTotalPowerSaving(), 0.0);
        // Trace: the first samples start the count; half an hour later, 1.25 x 0.5 h gives 0.625
        // and 10.0 x 0.5 h gives 5.0. The later sample's value is weighted by the interval before
        // it. Classes without the totals rule stay at 0.
        board.AddPowerSaving(2.5);       // starts the count
        board.AddPowerConsumption(10.0);
        nowMicros += 1800000000;         // half an hour
        board.AddPowerSaving(1.25);
        board.AddPowerConsumption(10.0);
        EXPECT_DOUBLE_EQ(board.GetTotalPowerSaving(), row.totals ? 0.625 : 0.0);
        EXPECT_DOUBLE_EQ(board.GetTotalPowerConsumption(), row.totals ? 5.0 : 0.0);

        EXPECT_EQ(board.Thresholds(), row.phases.thresholds);
        EXPECT_EQ(board.Control(), row.phases.control);
        // Intel classes copy the brand before any builder runs. The other classes leave it empty.
        const bool intel = row.smbus == std::type_index(typeid(IntelSMBus));
        if (intel) EXPECT_EQ(board.m_brandBeforeBuilders, SystemInfo().GetCpuBrandString());
        else EXPECT_TRUE(board.Brand().empty());
        EXPECT_EQ(board.CodeName().empty(), !row.codeName);
        // 4 is what GetCpuPhaseMode returns; classes that do not cache it keep 0.
        EXPECT_EQ(board.PhaseMode(), row.phaseModeCached ? 4 : 0);
    }
}

// Only version 0 switches the tables; versions 1 and 2 give the same tables.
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
    // QB5134 is an Intel class whose row keeps the code name.
    OrderBoard board(&machine.io, "QB5134", 1);
    SystemInfo info;
    EXPECT_EQ(board.Brand(), info.GetCpuBrandString());
    // The simulated Core i5-750 identity supplies this brand text.
    EXPECT_NE(board.Brand().find("i5 CPU"), std::string::npos) << board.Brand();
    // The code name is item 1 of the CPU information.
    EXPECT_EQ(board.CodeName(), info.GetCpuInfoItem(1));
}

TEST_F(BoardConstruction, NoMemoryModuleIsFatalBeforeTheBuilders)
{
    // No basics: only the Intel host is attached below, so no SPD EEPROM answers at 0xA0.
    BoardMachine machine(board::SmbusKind::Intel, false);
    sim::AttachIntelSmbusHost(machine.machine);
    OrderBoard board(&machine.io, "QB5136", 1);
    // The missing module is reported through the host as the only fatal message.
    EXPECT_EQ(machine.system.Host().FatalMessages(), std::vector<std::string>{"Unknown DDR!"});
    EXPECT_EQ(board.m_pSPD, nullptr);
    // BuildItem0Options saw no SPD reader, or was not called at all.
    EXPECT_FALSE(board.m_spdBeforeBuilders);
}

TEST_F(BoardConstruction, SharedDerivedQuantitiesAndTexts)
{
    // MeterBoard never calls Construct; it only feeds fixed readings to BoardBase's derived values
    // and texts.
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
    // 12.0 V x 4.0 A.
    EXPECT_DOUBLE_EQ(board.GetInputPower(), 48.0);
    // 1.0625 V x 40.0 A.
    EXPECT_DOUBLE_EQ(board.GetCpuPower(), 42.5);
    // CPU power is shown with three decimals.
    EXPECT_EQ(board.GetCpuPowerText(), "42.500 W");
    // 42.5 / 48.0 x 100.
    EXPECT_EQ(board.GetEfficiencyText(), "88.5 %");  // 88.541...
    // One decimal; 12.25 is shown as 12.3.
    EXPECT_EQ(board.GetPowerSavingText(), "12.3 %");
    EXPECT_EQ(board.GetFanLevelText(0), "50 %");
    EXPECT_EQ(board.GetFanLevelText(1), "75 %");
    EXPECT_EQ(board.GetFanLevelText(2), "100 %");
    board.m_inputVoltage = 0.0;  // no input power: no efficiency rather than a division by zero
    EXPECT_EQ(board.GetEfficiency(), 0.0);
    EXPECT_EQ(board.GetEfficiencyText(), "0.0 %");
    board.m_inputVoltage = -12.0;  // only a zero input is left out; a negative one divides as it reads
    EXPECT_DOUBLE_EQ(board.GetEfficiency(), -42.5 / 48.0 * 100.0);
    // Index 50 yields an empty string.
    EXPECT_EQ(board.GetInfoString(50), "");
    EXPECT_EQ(board.GetTotalPowerSaving(), 0.0);  // not constructed: no totals
}

}  // namespace
