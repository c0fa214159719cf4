/*
 * Checks the QB5109/QB5110/QB5111 boards: factory choice and info texts, profile masks and the
 * CMOS checksums computed under them, board-version detection, the one-button switch and BIOS
 * setup items, and item 0/1 start-up indices. Each ChecksumsAfterWriting call builds a fresh
 * machine, so checksums from different change sets start from the same CMOS.
 */
#include <map>

#include "VoltageChipFixture.h"
#include "boards/BoardMasks.h"
#include "boards/intel_pwm/QB5109.h"
#include "boards/intel_pwm/QB5110.h"
#include "boards/intel_pwm/QB5111.h"

using chip_test::PwmMachine;

namespace {

// The stored checksums (0x2E/0x2F, 0x3E/0x3F) after the board wrote one
// profile image, that CMOS as it was with the bytes of changes.
std::array<std::uint8_t, 4> ChecksumsAfterWriting(const char* cls, const std::map<int, std::uint8_t>& changes)
{
    PwmMachine m(cls);
    // The mask must be filled before WriteBiosProfile, since the checksums count only masked bits.
    EXPECT_TRUE(m.Board().FillProfileMask());
    sim::CmosImage image = m.parts.cmos->Bytes();
    for (const auto& [index, value] : changes) image[static_cast<std::size_t>(index)] = value;
    // Writes the image as profile 6, which is the current CMOS plus the changes.
    m.Board().WriteBiosProfile(6, image.data());
    for (const auto& [index, value] : changes) EXPECT_EQ(m.parts.cmos->Byte(static_cast<std::uint8_t>(index)), value);
    // Returned as {0x2E, 0x2F, 0x3E, 0x3F}: the first pair covers bytes below 0x30 and the second
    // pair covers the rest.
    return {m.parts.cmos->Byte(0x2E), m.parts.cmos->Byte(0x2F), m.parts.cmos->Byte(0x3E), m.parts.cmos->Byte(0x3F)};
}

}  // namespace

TEST(VoltageChipFrame, FactoryBuildsEachClassOnItsMachine)
{
    const std::map<int, std::string> texts = {{0, "Intel"}, {2, "P55"}, {3, "Intel"},
                                              {4, "PCH LPC Bridge"}, {5, "Fintek"}, {6, "F71889F"}};
    for (const chip_test::Variant& v : chip_test::Variants()) {
        PwmMachine m(v.cls, v.versionText);
        Mainboard* board = m.holder.m_pBoard.get();
        const std::string cls = v.cls;
        EXPECT_EQ(dynamic_cast<QB5109*>(board) != nullptr, cls == "QB5109");
        EXPECT_EQ(dynamic_cast<QB5110*>(board) != nullptr, cls == "QB5110");
        EXPECT_EQ(dynamic_cast<QB5111*>(board) != nullptr, cls == "QB5111");
        // The board id is the number after "QB": stoi("5109") is 5109.
        EXPECT_EQ(board->GetBoardId(), std::stoi(cls.substr(2)));
        // The factory also publishes the board through the global g_pBoard.
        EXPECT_EQ(g_pBoard, board);
        EXPECT_EQ(board->GetBoardVersion(), v.version) << cls << " " << v.versionText;
        EXPECT_TRUE(m.Machine().GetViolations().Empty()) << cls;
        // -1 and 1000 probe the range ends; any index not in texts must give "".
        for (int index : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 17, 20, 21, 25, 32, 33, 37, 38, 1000}) {
            auto it = texts.find(index);
            EXPECT_EQ(board->GetInfoString(index), it == texts.end() ? "" : it->second) << cls << " text " << index;
        }
        EXPECT_EQ(m.Trace().Total(), 0u) << cls << ": texts touch no hardware";
    }
}

TEST(VoltageChipFrame, ProfileMasks)
{
    for (std::size_t column = 0; column < 3; ++column) {
        const char* cls = chip_test::kClasses[column];
        PwmMachine m(cls);
        // Zero before the first fill. The two passes show that refilling gives the same mask.
        for (std::uint8_t byte : m.Board().ProfileMask()) EXPECT_EQ(byte, 0) << cls << ": nothing before the fill";
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(m.Board().FillProfileMask()) << cls;
            EXPECT_EQ(std::optional(m.Board().ProfileMask()), boards_test::VoltageChipMask(cls)) << cls;
        }
        EXPECT_EQ(m.Trace().Total(), 0u) << cls;
    }
}

TEST(VoltageChipFrame, ProfileChecksumsCountOnlyTheMaskedBits)
{
    struct Case {
        const char* cls;
        int index;  // a byte with mask 0x03 on this board
    };
    for (const Case& c : {Case{"QB5109", 0xC1}, Case{"QB5110", 0x1C}, Case{"QB5111", 0xC0}}) {
        // 0x45 = 70 is in every change set, so the three writes differ only in the bytes under
        // test.
        const auto base = ChecksumsAfterWriting(c.cls, {{0x45, 70}});
        // Bytes outside the mask (0x52, 0xE5) and high bits of a 0x03 byte do not count.
        EXPECT_EQ(ChecksumsAfterWriting(c.cls, {{0x45, 70}, {0x52, 0x5A}, {0xE5, 0x33}, {c.index, 0xFC}}), base)
            << c.cls;
        // 0xFE & 0x03 = 2, so the covering 16-bit sum, read high byte first, grows by exactly 2.
        const auto low = ChecksumsAfterWriting(c.cls, {{0x45, 70}, {c.index, 0xFE}});
        const bool upper = c.index >= 0x30;
        const int sumBase = base[upper ? 2 : 0] * 256 + base[upper ? 3 : 1];
        EXPECT_EQ(low[upper ? 2 : 0] * 256 + low[upper ? 3 : 1], sumBase + 2) << c.cls;
        EXPECT_EQ(low[upper ? 0 : 2], base[upper ? 0 : 2]) << c.cls << ": the other checksum stays";
    }
}

TEST(VoltageChipFrame, BoardVersionIsTheStartUpOne)
{
    for (const chip_test::Variant& v : chip_test::Variants()) {
        PwmMachine m(v.cls, v.versionText);
        // The strap is flipped after start-up. GetBoardVersion keeps the start-up value, while
        // DetectBoardVersion reads the strap again, on QB5110 only; the other classes give 1.
        m.parts.superIo->SetStrap(1, static_cast<std::uint8_t>(v.version ^ 1));
        EXPECT_EQ(m.Board().GetBoardVersion(), v.version) << v.cls << " " << v.versionText;
        EXPECT_EQ(m.Board().DetectBoardVersion(), std::string(v.cls) == "QB5110" ? v.version ^ 1 : 1) << v.cls;
    }
    // QB5109 and QB5111 ignore the strap altogether.
    for (const char* cls : {"QB5109", "QB5111"}) {
        PwmMachine m(cls, "0.1");
        EXPECT_EQ(m.Board().GetBoardVersion(), 1) << cls;
    }
}

TEST(VoltageChipFrame, OneButtonSwitchWithAndWithoutTheBiosSetting)
{
    for (const chip_test::Variant& v : chip_test::Variants()) {
        for (bool withSetting : {true, false}) {
            // Without setting 39 the setup table is still found; only QB5111 then reports the
            // switch as not ready.
            PwmMachine m(v.cls, v.versionText, withSetting ? PwmMachine::Prepare{} : chip_test::WithoutSetting39());
            const std::string what = std::string(v.cls) + " " + v.versionText + (withSetting ? "" : " without 39");
            EXPECT_TRUE(m.Board().HasOCWispSwitch()) << what;
            EXPECT_TRUE(m.Board().IsBiosSetupMapFound()) << what;
            EXPECT_EQ(m.Board().IsOCWispSwitchReady(), withSetting || std::string(v.cls) != "QB5111") << what;
            for (std::uint8_t port : {0x00, 0xFE, 0x01, 0xFF}) {
                m.parts.wispSwitch->Set(port);
                // The button reads off whenever bit 0 of the port is 1, whatever the other bits
                // are.
                EXPECT_EQ(m.Board().IsOCWispButtonOff(), (port & 1) != 0) << what << " port " << int(port);
            }
            // The setting itself: read and written where the table has it, else 0 and nothing written.
            m.parts.cmos->ClearDataWrites();
            // SetBiosItem returns the stored value, or 0 with no CMOS write when the table lacks
            // the setting.
            EXPECT_EQ(m.Board().SetBiosItem(39, 1, true), withSetting ? 1 : 0) << what;
            EXPECT_EQ(m.Board().GetBiosItem(39), withSetting ? 1 : 0) << what;
            EXPECT_EQ(m.parts.cmos->DataWrites().empty(), !withSetting) << what;
        }
    }
    // QB5111 asks the BIOS at every call.
    PwmMachine m("QB5111");
    EXPECT_TRUE(m.Board().IsOCWispSwitchReady());
    // Range 0-0xFFFF covers every PCI read, so the next readiness query fails.
    m.Machine().GetFaults().FailRange(sim::RequestKind::PciRead, 0, 0xFFFF);
    EXPECT_FALSE(m.Board().IsOCWispSwitchReady());
}

TEST(VoltageChipFrame, BiosItemsReadOnlyTheirBits)
{
    for (const char* cls : chip_test::kClasses) {
        PwmMachine m(cls);
        // Setting 39 reads 0 and setting 41 reads 1. Setting 300 is not in the table and reads 0.
        m.parts.cmos->SetByte(0x49, 0xFE);  // setting 39 is bit 0, setting 41 bit 1
        EXPECT_EQ(m.Board().GetBiosItem(39), 0) << cls;
        EXPECT_EQ(m.Board().GetBiosItem(41), 1) << cls;
        EXPECT_EQ(m.Board().GetBiosItem(300), 0) << cls;
        std::uint8_t info[4] = {9, 9, 9, 9};
        m.Board().GetBiosItemInfo(41, info);
        // For setting 41 the third byte is its CMOS index, 0x49. For an unknown setting all four
        // bytes are zeroed, overwriting the 9s.
        EXPECT_EQ((std::vector<int>{info[0], info[1], info[2], info[3]}), (std::vector<int>{1, 1, 0x49, 1})) << cls;
        m.Board().GetBiosItemInfo(300, info);
        EXPECT_EQ((std::vector<int>{info[0], info[1], info[2], info[3]}), (std::vector<int>{0, 0, 0, 0})) << cls;
    }
}

TEST(VoltageChipFrame, StartUpKeepsTheVcoreAndVttIndices)
{
    for (const char* cls : chip_test::kClasses) {
        // Vcore 1.45 V + 0.05 V = 1.5 V (option 96), CPU VTT code 0x41 (option 7).
        PwmMachine m(cls, "", [](sim::Machine&, sim::DigitalPwmMachine& parts) {
            parts.pwm->SetVidCode(0x1A);
            parts.pwm->Reg(0x09) = 0x88;
            parts.dacs.at(0x6A)->Reg(1) = 0x41;
        });
        EXPECT_EQ(m.Board().Item0Step(), 96) << cls;
        EXPECT_EQ(m.Board().Item1Step(), 7) << cls;
        // The start-up indices stay when the hardware moves on.
        m.Board().SetItem0(80);
        m.Board().SetItem1(8);
        EXPECT_EQ(m.Board().GetItem0CurrentIndex(), 80) << cls;
        // The steps are taken at start-up: SetItem0 moves the current index to 80 but Item0Step
        // stays 96.
        EXPECT_EQ(m.Board().Item0Step(), 96) << cls;
        EXPECT_EQ(m.Board().Item1Step(), 7) << cls;
    }
}
