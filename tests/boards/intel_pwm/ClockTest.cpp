/*
 * Tests of the digital-PWM boards' clock paths on a simulated machine. They cover the CPU ratio
 * read from the ratio MSRs and corrected for turbo, its fallback when those reads fail, the MSR
 * writes of SetCpuRatio, the base clock kept in CMOS and programmed over SMBus, the
 * clock-generator flag, the VID with its offsets, and the VID latch. Each case builds a fresh
 * PwmMachine, stages MSRs, SMBus registers or Super I/O straps, calls the board, and checks the
 * result together with the requests or debug lines it produced.
 */
#include "VoltageChipFixture.h"

using pwm_test::PwmMachine;

namespace {

// One CPU-ratio scenario: the board class, the processor brand string, the staged MSR and BIOS
// values, an optional SetCpuRatio, and the ratio GetCpuRatio must return.
struct RatioCase {
    const char* cls;
    const char* brand;
    std::uint32_t control;  // MSR 0x199 low
    std::uint32_t status;   // MSR 0x198 low
    int turbo;              // BIOS setting 41
    bool eist;              // MSR 0x1A0 bit 16
    int ratioSet;           // SetCpuRatio before the read (0: none)
    float expected;
};

}  // namespace

TEST(DigitalPwmClocks, CpuRatio)
{
    const char* i5 = "Intel(R) Core(TM) i5 CPU         750  @ 2.67GHz";
    const char* i7 = "Intel(R) Core(TM) i7 CPU         860  @ 2.80GHz";
    const char* k = "Intel(R) Core(TM) i5 CPU         655K  @ 3.20GHz";
    const char* plain = "Intel(R) Core(TM) i3 CPU         530  @ 2.93GHz";
    // The i7 row staged at 21/21 reports 21 rather than 26 because the turbo correction applies
    // only to the ratio read exactly for that model. With ratioSet 30, QB5136, QB5114 and QB5113
    // report the 30 that was set, while QB5116 and QB5112 report the status ratio of 20.
    const std::vector<RatioCase> cases = {
        {"QB5136", i5, 21, 21, 1, true, 0, 24},   {"QB5136", i5, 21, 21, 0, true, 0, 21},
        {"QB5136", i7, 22, 22, 1, true, 0, 26},   {"QB5136", i7, 21, 21, 1, true, 0, 21},
        {"QB5136", k, 18, 23, 0, true, 0, 18},    {"QB5136", k, 18, 23, 0, false, 0, 26},
        {"QB5136", plain, 19, 20, 0, true, 0, 20}, {"QB5136", plain, 20, 20, 0, true, 30, 30},
        {"QB5114", plain, 20, 20, 0, true, 30, 30}, {"QB5113", plain, 20, 20, 0, true, 30, 30},
        {"QB5116", plain, 20, 20, 0, true, 30, 20}, {"QB5112", plain, 20, 20, 0, true, 30, 20},
        {"QB5116", i5, 21, 21, 1, true, 0, 24},   {"QB5112", k, 18, 23, 0, false, 0, 26},
    };
    for (const RatioCase& c : cases) {
        // Each case gets a fresh machine built with c.brand as its processor brand string.
        PwmMachine m(c.cls, "", pwm_test::WithBrand(c.brand));
        // The processor keeps its own ratio whatever is written.
        m.Machine().OnMsrRead(0x199, [c](std::uint64_t) { return std::uint64_t{c.control}; });
        m.Machine().SetMsr(0x198, c.status);
        m.Machine().SetMsr(0x1A0, c.eist ? 0x10000u : 0u);
        m.Board().SetBiosItem(41, c.turbo, true);
        if (c.ratioSet) {
            m.Board().SetCpuRatio(c.ratioSet);
            // On QB5136, SetCpuRatio also writes MSR 0x1A0, as a later test checks, so the case's
            // EIST bit is staged again before the read.
            m.Machine().SetMsr(0x1A0, c.eist ? 0x10000u : 0u);
        }
        EXPECT_EQ(m.Board().GetCpuRatio(), c.expected) << c.cls << " " << c.brand << " " << c.control << "/" << c.status;
    }
}

// Every row of the turbo correction: with BIOS setting 41 at 1, the ratio
// read of the model the brand names is reported as its turbo ratio. "661"
// has its own row (the brand of a 661 does not contain "660").
TEST(DigitalPwmClocks, TurboCorrectionRows)
{
    struct Row {
        const char* brand;
        float read;
        float reported;
    };
    const Row rows[] = {
        {"Intel(R) Core(TM) i5 CPU         750  @ 2.67GHz", 21, 24},
        {"Intel(R) Core(TM) i7 CPU         860  @ 2.80GHz", 22, 26},
        {"Intel(R) Core(TM) i7 CPU         870  @ 2.93GHz", 23, 27},
        {"Intel(R) Core(TM) i5 CPU         670  @ 3.47GHz", 26, 28},
        {"Intel(R) Core(TM) i5 CPU         661  @ 3.33GHz", 25, 27},
        {"Intel(R) Core(TM) i5 CPU         660  @ 3.33GHz", 25, 27},
        {"Intel(R) Core(TM) i5 CPU         650  @ 3.20GHz", 24, 26},
    };
    for (const Row& row : rows) {
        for (const float offBy : {0.0f, 1.0f}) {
            PwmMachine m("QB5136", "", pwm_test::WithBrand(row.brand));
            // The staged MSR values are integers. For the i5 750 row, offBy 0 stages 21 and
            // expects 24, while offBy 1 stages 22 and expects 22 unchanged.
            const auto ratio = static_cast<std::uint32_t>(row.read + offBy);
            m.Machine().OnMsrRead(0x199, [ratio](std::uint64_t) { return std::uint64_t{ratio}; });
            m.Machine().SetMsr(0x198, ratio);
            m.Board().SetBiosItem(41, 1, true);
            // Only the ratio read exactly is corrected.
            EXPECT_EQ(m.Board().GetCpuRatio(), offBy == 0.0f ? row.reported : row.read + offBy) << row.brand;
        }
    }
}

TEST(DigitalPwmClocks, FailedMsrReadsFallBackToTheRatioSet)
{
    // When both ratio MSRs fail to read, QB5136 falls back to the 17 last set, while QB5116
    // reports 0.
    for (const char* cls : {"QB5136", "QB5116"}) {
        PwmMachine m(cls);
        m.Board().SetCpuRatio(17);
        m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0x198, 0x199);
        EXPECT_EQ(m.Board().GetCpuRatio(), std::string(cls) == "QB5136" ? 17.0f : 0.0f) << cls;
    }
}

TEST(DigitalPwmClocks, SetCpuRatioWritesEistOnlyOnTheReferenceBoard)
{
    for (const char* cls : pwm_test::kClasses) {
        PwmMachine m(cls);
        m.Machine().SetMsr(0x1A0, 0);
        m.Board().SetCpuRatio(19);
        std::vector<std::uint64_t> written;
        // Write addresses are collected in trace order, so the expected vector checks the order as
        // well as which MSRs were written.
        for (const sim::Request& r : m.Trace().Of(sim::RequestKind::MsrWrite)) written.push_back(r.address);
        const std::vector<std::uint64_t> expected =
            std::string(cls) == "QB5136" ? std::vector<std::uint64_t>{0x1A0, 0x199} : std::vector<std::uint64_t>{0x199};
        EXPECT_EQ(written, expected) << cls;
        std::uint64_t value = 0;
        // The value is peeked straight from the simulated machine, so every class must have left
        // ratio 19 in MSR 0x199.
        m.Machine().PeekMsr(0x199, value);
        EXPECT_EQ(value, 19u);
    }
}

TEST(DigitalPwmClocks, BaseClockAndCpuClock)
{
    PwmMachine m("QB5136");
    EXPECT_EQ(m.Board().GetBaseClock(), 133);
    EXPECT_EQ(m.Board().GetCpuClock(), 133 * 20);  // the i5 750's ratio
    m.Board().SetBaseClock(150);
    EXPECT_EQ(m.Setting(5), 50);
    EXPECT_EQ(m.Board().GetBaseClock(), 150);
    // FillProfileMask must succeed before CmosValid can check the checksums under the board's mask
    // after the base-clock setting was written.
    ASSERT_TRUE(m.Board().FillProfileMask());
    EXPECT_TRUE(m.CmosValid(m.Board().ProfileMask()));
}

TEST(DigitalPwmClocks, BaseClockSettingGoesToCmosBeforeTheClockChipAndOnlyWithATable)
{
    for (const char* cls : pwm_test::kClasses) {
        PwmMachine m(cls);
        m.Board().SetBaseClock(150);
        EXPECT_EQ(m.Setting(5), 50) << cls;
        EXPECT_EQ(m.Board().GetBaseClock(), 150) << cls;
        const auto& requests = m.Trace().Requests();
        // This is the same ordering check as pch_test::AllBefore, written out: the last port write
        // to 0x70-0x73 must precede the first one to 0x400-0x41F. With no SMBus write at all,
        // firstSmbus stays at size() and the check passes.
        std::size_t lastCmos = 0;
        std::size_t firstSmbus = requests.size();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].kind != sim::RequestKind::PortWrite) continue;
            if (requests[i].address >= 0x70 && requests[i].address <= 0x73) lastCmos = i;
            if (requests[i].address >= 0x400 && requests[i].address <= 0x41F && firstSmbus == requests.size())
                firstSmbus = i;
        }
        EXPECT_LT(lastCmos, firstSmbus) << cls;

        // Without the BIOS's item table the clock is still programmed.
        PwmMachine bare(cls, "", chip_test::WithoutSetupTable());
        bare.Board().SetBaseClock(140);
        // With no setup table the board writes no CMOS data byte at all, yet the clock still reads
        // back 140.
        EXPECT_TRUE(bare.parts.cmos->DataWrites().empty()) << cls;
        EXPECT_EQ(bare.Board().GetBaseClock(), 140) << cls;
    }
}

TEST(DigitalPwmClocks, ClockGenFlagIsBit3OfChipByte22)
{
    PwmMachine m("QB5136");
    sim::RegisterFileDevice& clock = m.Smbus(0xD2);
    // Bit 3 is 0x08, so setting it turns 0xA1 into 0xA1 | 0x08 = 0xA9 and clearing it returns
    // 0xA1, with the other seven bits kept.
    clock.Reg(22) = 0xA1;
    m.Board().SetClockGenFlag(true);
    EXPECT_EQ(clock.Reg(22), 0xA9);
    m.Board().SetClockGenFlag(false);
    EXPECT_EQ(clock.Reg(22), 0xA1);
}

TEST(DigitalPwmClocks, VidOffsetAndDisplayOffset)
{
    std::vector<std::string> traces;
    intel_pwm::DigitalPwmBoard::SetDebugSink([&traces](const std::string& line) { traces.push_back(line); });
    PwmMachine m("QB5136");
    m.parts.pwm->SetVidCode(0x42);
    m.parts.pwm->Reg(0x09) = 136;
    // Clearing after construction leaves only the lines from the calls below, so GetCpuVid must
    // emit exactly one.
    traces.clear();
    EXPECT_EQ(m.Board().GetCpuVid(), 120000);
    EXPECT_EQ(traces, std::vector<std::string>{"CPU VID => 120000\n"});
    EXPECT_EQ(m.Board().GetVcoreOffset(), 5000);
    // Item 0's read value is the VID plus the core offset: 120000 + 5000 = 125000, in units of 10
    // µV, as the item texts divide by 100000 to get volts.
    EXPECT_EQ(m.Board().ReadItem0Value(), 125000);
    // The sink is reset to empty so the boards built below no longer push into traces.
    intel_pwm::DigitalPwmBoard::SetDebugSink({});
    m.parts.pwm->SetVidCode(0);
    EXPECT_EQ(m.Board().GetCpuVid(), 0);

    // The display offset follows GPIO port 5 pin 3 (low: +0.1 V) on the boards that have the strap.
    for (const char* cls : pwm_test::kClasses) {
        PwmMachine board(cls);
        // Only QB5136 and QB5113 have the strap. Driving port 5 to 0x00 pulls pin 3 low and adds
        // 10000, which is 0.1 V.
        const bool strap = std::string(cls) == "QB5136" || std::string(cls) == "QB5113";
        EXPECT_EQ(board.Board().GetVcoreDisplayOffset(), 0) << cls;
        board.parts.superIo->SetStrap(5, 0x00);
        EXPECT_EQ(board.Board().GetVcoreDisplayOffset(), strap ? 10000 : 0) << cls;
        // Option 0's text shifts by the same offset: QB5136's 0.89375 V becomes 0.99375 V, and the
        // other boards' 0.90000 V becomes 1.00000 V.
        EXPECT_EQ(board.Board().GetItem0OptionText(0), strap ? (std::string(cls) == "QB5136" ? "0.99375 V" : "1.00000 V")
                                                             : (std::string(cls) == "QB5136" ? "0.89375 V" : "0.90000 V"))
            << cls;
    }
}

TEST(DigitalPwmClocks, VidLatch)
{
    std::vector<std::string> traces;
    intel_pwm::DigitalPwmBoard::SetDebugSink([&traces](const std::string& line) { traces.push_back(line); });
    PwmMachine m("QB5136");
    // Open sets bit 6 (0x81 to 0xC1) and close clears it again. Each call logs the byte it read
    // and then the byte it wrote, which gives the four lines expected below.
    m.parts.pwm->Reg(0x17) = 0x81;
    m.Board().LatchVIDOpen();
    EXPECT_EQ(m.parts.pwm->Reg(0x17), 0xC1);
    EXPECT_TRUE(m.parts.pwm->VidLatched());
    m.Board().LatchVIDClose();
    EXPECT_EQ(m.parts.pwm->Reg(0x17), 0x81);
    EXPECT_EQ(traces, (std::vector<std::string>{"LatchVID(open) => 81\n", "LatchVID(open) => C1\n",
                                                "LatchVID(close) => C1\n", "LatchVID(close) => 81\n"}));
    intel_pwm::DigitalPwmBoard::SetDebugSink({});

    // The control register is not written back over zeros after a failed read.
    auto deaf = std::make_shared<pwm_test::DeafDevice>();
    // The device at SMBus address 0x8C is replaced by one that fails reads, and LatchVIDOpen must
    // then write nothing to it.
    m.Machine().Smbus().Attach(0x8C, deaf);
    m.Board().LatchVIDOpen();
    EXPECT_TRUE(deaf->writes.empty());
}
