/*
 * Exercises BiosSetupItems against a simulated machine: each test builds a setup item table with
 * the sim helpers, maps it into the BIOS area, attaches a CMOS and constructs BiosSetupItems over
 * the fixture's io. The tests then check the table search, item word lookup, reads, writes and
 * checksum updates, and the port and memory requests recorded in the machine's trace. BiosMachine
 * wires together the table, the CMOS and an optional host bridge. CmosLayout yields a CMOS image
 * whose two checksums are valid, and WriteFixture adds a fixed set of items over it. The last
 * tests make writes under failing state saves, from two threads, and in a child process killed in
 * mid-write.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hw/SimFixture.h"
#include "platform/process/AtomicFile.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"
#include "hw/bios/BiosSetupItems.h"
#include "sim/bios/BiosImages.h"
#include "sim/cmos/CmosRtc.h"

using sim::RequestKind;

namespace {

// Where MapTable places the table; the search tests that need another placement call MapBiosImage
// themselves.
constexpr std::uint32_t kTableAddress = 0xF9E40;

// A distinct, valid item word per setting number: its byte lies in 0x50-0x8F,
// off the clock's registers and the checksums of the tables below.
std::uint16_t WordFor(int setting)
{
    // Width cycles through 1-7 and shift through 0-7, so the layouts see varied words; for example
    // setting 10 gives width 4, index 0x50 + (70 & 0x3F) = 0x56 and shift 2.
    return sim::SetupItemWord(1 + setting % 7, 0x50 + ((setting * 7) & 0x3F), setting % 8);
}

// A simulated machine with a CMOS attached at construction; the state folder is set before
// AttachCmos runs, and both arguments default to empty.
struct BiosMachine : SimFixture {
    // Kept so tests can inspect bytes and logged data writes, or set bytes, without going through
    // the ports.
    std::shared_ptr<sim::CmosRtc> cmos;

    explicit BiosMachine(const sim::CmosImage& contents = {}, const std::string& stateFolder = {})
    {
        machine.SetStateFolder(stateFolder);
        cmos = sim::AttachCmos(machine, contents);
    }
    void MapTable(const sim::SetupItemTable& table)
    {
        sim::MapBiosImage(machine, sim::BuildSetupItemTable(table), kTableAddress);
    }
    void AddHostBridge(std::uint16_t vendor)
    {
        // The host bridge sits at bus 0, device 0, function 0; only its vendor varies between
        // cases.
        machine.AddPciFunction(0, 0, 0, std::make_shared<sim::PciFunction>(vendor, 0x0040, 0x060000, 0x02));
    }
    // Counts writes to ports 0x70-0x73, the index and data pairs of both CMOS banks, so a refused
    // call can be shown to have touched neither bank.
    std::size_t CmosPortWrites()
    {
        std::size_t writes = 0;
        for (const sim::Request& request : machine.GetTrace().Of(RequestKind::PortWrite))
            if (request.address >= 0x70 && request.address <= 0x73) ++writes;
        return writes;
    }
};

// For each of the four tags, with and without an extended header, every setting the layout has a
// slot for gets a distinct word, and each must read back exactly; settings outside
// 0..kSettingCount-1 must read 0.
TEST(BiosSetupItemsTest, EveryLayoutRoundTripsThroughTheBuilder)
{
    struct Case {
        std::uint8_t tag;
        bool extendedHeader;
    };
    const Case cases[] = {{0x20, false}, {0x20, true}, {0x40, false}, {0x40, true},
                          {0x30, false}, {0x30, true}, {0x50, false}, {0x50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag 0x" << std::hex << int{c.tag} << (c.extendedHeader ? " extended" : ""));
        sim::SetupItemTable table;
        table.tag = c.tag;
        table.extendedHeader = c.extendedHeader;
        table.checksumIndex = 0x9E;
        int present = 0;
        for (int setting = 0; setting < BiosSetupItems::kSettingCount; ++setting)
            if (sim::SetupItemOffset(c.tag, setting) >= 0) table.items[setting] = WordFor(setting), ++present;
        BiosMachine m;
        m.MapTable(table);

        BiosSetupItems items(&m.io);
        EXPECT_TRUE(items.IsLoaded());
        EXPECT_EQ(items.GetChecksumIndex(), 0x9E);
        int found = 0;
        // The loop runs one step past each end so that -1 and kSettingCount check the bounds;
        // count() is tested before operator[] so the map gains no entries.
        for (int setting = -1; setting <= BiosSetupItems::kSettingCount; ++setting) {
            const std::uint16_t expected = table.items.count(setting) ? table.items[setting] : 0;
            EXPECT_EQ(items.GetItemWord(setting), expected) << "setting " << setting;
            found += items.GetItemWord(setting) != 0;
        }
        EXPECT_EQ(found, present);
        EXPECT_EQ(items.GetItemWord(70), 0);
    }
}

TEST(BiosSetupItemsTest, SectionLengthDecidesWhichWordsAreTaken)
{
    struct Case {
        std::uint8_t tag;
        int length;
        std::vector<int> settings;
    };
    // Byte lengths take the word at offset k when the length is greater than k;
    // the word length of layout 0x40 when it is at least k.
    const Case cases[] = {
        {0x20, 7, {0}}, {0x20, 6, {}}, {0x20, 9, {0, 1}}, {0x40, 7, {54}}, {0x40, 6, {}}, {0x40, 9, {54, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag 0x" << std::hex << int{c.tag} << std::dec << " length " << c.length);
        sim::SetupItemTable table;
        table.tag = c.tag;
        // Sets the length recorded for the section independently of how many words are placed, so
        // only the length decides which words are taken.
        table.sectionLength = c.length;
        for (int setting = 0; setting < BiosSetupItems::kSettingCount; ++setting)
            if (sim::SetupItemOffset(c.tag, setting) >= 0) table.items[setting] = WordFor(setting);
        BiosMachine m;
        m.MapTable(table);

        BiosSetupItems items(&m.io);
        EXPECT_TRUE(items.IsLoaded());
        std::vector<int> taken;
        for (int setting = 0; setting < BiosSetupItems::kSettingCount; ++setting)
            if (items.GetItemWord(setting) != 0) taken.push_back(setting);
        EXPECT_EQ(taken, c.settings);
    }
}

TEST(BiosSetupItemsTest, SectionClaimingMoreThanTheTableHoldsReadsNothingBeyondIt)
{
    sim::SetupItemTable table;  // layout 0x20, length byte claims every slot
    for (int setting = 0; setting <= 53; ++setting)
        if (sim::SetupItemOffset(0x20, setting) >= 0) table.items[setting] = WordFor(setting);
    // The 30 section bytes hold the words at even offsets 6 through 28, which are the twelve
    // settings 0-11; settings 12-53 would lie past the 40 bytes and must read 0.
    table.keepBytes = 40;  // header (10) + section bytes 0-29: words at offsets 6-28
    BiosMachine m;
    m.MapTable(table);

    BiosSetupItems items(&m.io);
    EXPECT_TRUE(items.IsLoaded());
    EXPECT_EQ(items.GetRawTable().size(), 40u);
    for (int setting = 0; setting <= 11; ++setting) EXPECT_EQ(items.GetItemWord(setting), WordFor(setting));
    for (int setting = 12; setting <= 53; ++setting) EXPECT_EQ(items.GetItemWord(setting), 0) << setting;
}

// Each unusable table must leave BiosSetupItems unloaded, with reads giving 0, writes refused,
// item info zeroed and no port written.
TEST(BiosSetupItemsTest, UnusableTablesLeaveEverySettingAbsentAndCmosUntouched)
{
    sim::SetupItemTable good;
    good.items[0] = sim::SetupItemWord(3, 0x50, 4);
    struct Case {
        const char* name;
        bool mapTable;
        sim::SetupItemTable table;
    };
    sim::SetupItemTable noEnd = good;
    noEnd.endMarker = false;
    sim::SetupItemTable unknownTag = good;
    unknownTag.tag = 0x21;
    sim::SetupItemTable cutBeforeSection = good;
    // One byte short of the 10-byte header.
    cutBeforeSection.keepBytes = 9;
    sim::SetupItemTable checksumPastCmos = good;
    checksumPastCmos.checksumIndex = 0xFF;  // its low byte would be 0x100
    const Case cases[] = {
        {"no BIOS image", false, good},
        {"no end marker", true, noEnd},
        {"unknown section tag", true, unknownTag},
        {"table shorter than its header", true, cutBeforeSection},
        {"upper checksum outside CMOS", true, checksumPastCmos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiosMachine m;
        if (c.mapTable) m.MapTable(c.table);

        BiosSetupItems items(&m.io);
        EXPECT_FALSE(items.IsLoaded());
        // Cleared after construction so only the port writes of the calls below are counted.
        m.machine.GetTrace().Clear();
        EXPECT_EQ(items.ReadItem(0), 0);
        EXPECT_FALSE(items.WriteItem(0, 1, true));
        // Seeded with 9s so that GetItemInfo must actively zero the buffer rather than leave it
        // untouched.
        std::uint8_t info[4] = {9, 9, 9, 9};
        items.GetItemInfo(0, info);
        EXPECT_EQ(std::vector<std::uint8_t>(info, info + 4), std::vector<std::uint8_t>(4, 0));
        EXPECT_EQ(m.machine.GetTrace().Count(RequestKind::PortWrite), 0u);
    }
}

// Entries whose byte is a clock register (0x00-0x0D) or either byte of the checksum, or whose
// upper checksum sits below 0x10, are expected to read as absent; the last case shows that a byte
// in the lower range stays usable despite such an upper checksum.
TEST(BiosSetupItemsTest, EntriesOnTheClockOrUnderAChecksumOnTheirOwnByteReadAsAbsent)
{
    struct Case {
        const char* name;
        std::uint8_t checksumIndex;
        std::uint8_t cmosIndex;
        bool usable;
    };
    const Case cases[] = {
        {"clock status register B", 0x3E, 0x0B, false},
        {"seconds", 0x3E, 0x00, false},
        {"last clock register", 0x3E, 0x0D, false},
        {"first byte after the clock", 0x3E, 0x0E, true},
        {"upper checksum on the clock", 0x05, 0x40, false},
        {"upper checksum on the shutdown status byte", 0x0F, 0x40, false},
        {"upper checksum from 0x10", 0x10, 0x40, true},
        {"the checksum's high byte", 0x3E, 0x3E, false},
        {"the checksum's low byte", 0x3E, 0x3F, false},
        {"beside the checksum", 0x3E, 0x40, true},
        {"lower byte under a clock upper checksum", 0x05, 0x20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CmosImage contents{};
        // With width 4 and shift 4, the byte 0x30 holds the field value 3 that ReadItem is
        // expected to return.
        contents[c.cmosIndex] = 0x30;
        contents[0x0B] = 0x02;
        BiosMachine m(contents);
        sim::SetupItemTable table;
        table.checksumIndex = c.checksumIndex;
        table.items[0] = sim::SetupItemWord(4, c.cmosIndex, 4);
        m.MapTable(table);
        BiosSetupItems items(&m.io);
        ASSERT_TRUE(items.IsLoaded());
        m.machine.GetTrace().Clear();
        // Snapshot used to prove that a refused write leaves every CMOS byte as it was.
        const sim::CmosImage before = m.cmos->Bytes();

        EXPECT_EQ(items.GetItemWord(0) != 0, c.usable);
        EXPECT_EQ(items.ReadItem(0), c.usable ? 3 : 0);
        EXPECT_EQ(items.WriteItem(0, 5, true), c.usable);
        std::uint8_t info[4];
        items.GetItemInfo(0, info);
        EXPECT_EQ(info[2], c.usable ? c.cmosIndex : 0);
        if (!c.usable) {
            EXPECT_EQ(m.CmosPortWrites(), 0u);
            EXPECT_EQ(m.cmos->Bytes(), before);
        }
    }
}

// Reads in the failing range return errors; the search must go past them and still find the table
// at kTableAddress.
TEST(BiosSetupItemsTest, TableSearchSurvivesFailedReads)
{
    sim::SetupItemTable table;
    table.items[0] = sim::SetupItemWord(3, 0x50, 4);
    BiosMachine m;
    m.MapTable(table);
    m.machine.GetFaults().FailRange(RequestKind::MemoryRead, 0xF0000, 0xF9BFF);  // blocks before the table

    BiosSetupItems items(&m.io);
    EXPECT_TRUE(items.IsLoaded());
    EXPECT_EQ(items.GetItemWord(0), table.items[0]);
}

// The search reads 512 bytes every 256 bytes from 0xF0000 and looks at the
// first 505 offsets of each read: a start marker that straddles a 512-byte
// boundary (0xF9FFC-0xFA003) is found only in the read at 0xF9F00.
TEST(BiosSetupItemsTest, TableSearchStepsThroughTheImageIn256ByteSteps)
{
    sim::SetupItemTable table;
    table.items[0] = sim::SetupItemWord(3, 0x50, 4);
    BiosMachine m;
    sim::MapBiosImage(m.machine, sim::BuildSetupItemTable(table), 0xF9FFC);

    BiosSetupItems items(&m.io);
    EXPECT_TRUE(items.IsLoaded());
    EXPECT_EQ(items.GetItemWord(0), table.items[0]);
    // The first three reads must come in order at 0xF0000, 0xF0100 and 0xF0200, each 512 bytes
    // long.
    const auto reads = m.machine.GetTrace().Of(RequestKind::MemoryRead);
    ASSERT_GE(reads.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reads[i].address, 0xF0000u + 0x100u * i);
        EXPECT_EQ(reads[i].size, 512u);
    }
}

// The search stays inside the BIOS area, 0xF0000-0xFFFFF: RAM lies past it
// (and a kernel with a strict /dev/mem refuses it). Its last read is the last
// 256 bytes; a table there is found all the same, to its very last byte.
TEST(BiosSetupItemsTest, TableSearchReadsNothingPastTheBiosArea)
{
    const struct {
        const char* name;
        std::uint8_t tag;
        std::uint32_t address;  // of the start marker; 0: the table ends at 0xFFFFF
    } cases[] = {
        {"layout 0x20 ending at 0xFFFFF", 0x20, 0},
        {"layout 0x40 ending at 0xFFFFF", 0x40, 0},
        {"start marker across 0xFFF00", 0x20, 0xFFEFC},
        {"layout 0x40 from 0xFFE80 into the last 256 bytes", 0x40, 0xFFE80},
        {"no table", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SetupItemTable table;
        table.tag = c.tag;
        table.checksumIndex = 0x9E;
        table.items[13] = sim::SetupItemWord(3, 0x50, 4);
        // The "no table" case maps an empty image at the image base, so the search finds no start
        // marker anywhere.
        const std::vector<std::uint8_t> bytes = c.tag ? sim::BuildSetupItemTable(table) : std::vector<std::uint8_t>{};
        // An address of 0 places the table so that its last byte is 0xFFFFF; a 60-byte table, for
        // instance, would start at 0x100000 - 0x3C = 0xFFFC4.
        const std::uint32_t address = c.address ? c.address : 0x100000 - static_cast<std::uint32_t>(bytes.size());
        BiosMachine m;
        sim::MapBiosImage(m.machine, bytes, c.tag ? address : sim::kBiosImageBase);

        BiosSetupItems items(&m.io);
        EXPECT_EQ(items.IsLoaded(), c.tag != 0);
        if (c.tag) {
            EXPECT_EQ(items.GetItemWord(13), table.items[13]);
            EXPECT_EQ(items.GetChecksumIndex(), 0x9E);
        }
        const auto reads = m.machine.GetTrace().Of(RequestKind::MemoryRead);
        // address + size - 1 is the last byte a read touches, and it must not go beyond 0xFFFFF.
        for (const sim::Request& read : reads)
            EXPECT_LE(read.address + read.size - 1, 0xFFFFFu) << "read 0x" << std::hex << read.address << " of "
                                                             << std::dec << read.size << " bytes";
        EXPECT_EQ(m.machine.GetViolations().List(), std::vector<std::string>{});
        if (!c.tag) {
            // Without a table the whole area is searched: 0x10000 bytes in 256-byte steps gives
            // 256 reads, the last one cut to 256 bytes so that it ends at 0xFFFFF.
            ASSERT_EQ(reads.size(), 256u) << "one read every 256 bytes from 0xF0000";
            EXPECT_EQ(reads.back().address, 0xFFF00u);
            EXPECT_EQ(reads.back().size, 256u);
        }
    }
}

// The CMOS of these tests: valid checksums, the lower one over 0x10-0x2D and
// the upper one (the BIOS's own) over 0x30-0xFF less its own two bytes.
struct CmosLayout {
    // Index of the upper checksum's high byte; its low byte is at upperIndex + 1.
    std::uint8_t upperIndex;
    // Sums 0x30-0xFF and then subtracts the checksum's own two bytes, wrapping modulo 16 bits; the
    // cast keeps upperIndex + 1 a valid index even for 0xFF.
    std::uint16_t UpperSum(const sim::CmosImage& image) const
    {
        return static_cast<std::uint16_t>(sim::CmosSum(image, 0x30, 0xFF) - image[upperIndex] -
                                          image[static_cast<std::uint8_t>(upperIndex + 1)]);
    }
    sim::CmosImage Initial() const
    {
        sim::CmosImage image{};
        // A fixed filler, so that Initial() gives the same image on every call; tests compare
        // against a fresh Initial() later.
        for (int i = 0x10; i <= 0xFF; ++i) image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
        // Item 0 (width 3, shift 4) reads (0x35 >> 4) & 7 = 3 from this byte, and its low nibble 5
        // must survive every write to the field.
        image[0x40] = 0x35;
        // Item 1 (width 4, shift 0) reads 0x0C here, the last byte of the lower checksum's range.
        image[0x2D] = 0x0C;
        sim::SealStandardChecksum(image);
        sim::StoreChecksum(image, upperIndex, 0);
        sim::StoreChecksum(image, upperIndex, UpperSum(image));
        return image;
    }
    // Recomputes both sums from the image and compares them with the stored checksums, the lower
    // one at 0x2E and the upper one at upperIndex.
    void ExpectValid(const sim::CmosImage& image) const
    {
        EXPECT_EQ(sim::StoredChecksum(image, 0x2E), sim::CmosSum(image, 0x10, 0x2D)) << "lower checksum";
        EXPECT_EQ(sim::StoredChecksum(image, upperIndex), UpperSum(image)) << "upper checksum";
    }
};

struct WriteFixture : BiosMachine {
    explicit WriteFixture(CmosLayout layout, const std::string& stateFolder = {})
        : BiosMachine(layout.Initial(), stateFolder), layout(layout)
    {
        sim::SetupItemTable table;
        table.checksumIndex = layout.upperIndex;
        table.items[0] = sim::SetupItemWord(3, 0x40, 4);  // width 3, shift 4, index 0x40
        table.items[1] = sim::SetupItemWord(4, 0x2D, 0);  // lower range, last byte
        // Writing this field is expected to move the upper checksum, as
        // IndexAtStartOfUpperRangeMovesTheUpperChecksum checks.
        table.items[2] = sim::SetupItemWord(2, 0x2E, 2);  // first index of the upper checksum's range
        table.items[3] = sim::SetupItemWord(8, 0x85, 0);  // upper bank
        // An all-ones word, expected to make the setting refuse writes and read 0.
        table.items[4] = 0xFFFF;                          // marked absent
        // With shift 6, only bits 6 and 7 lie inside the byte, so values 0-3 are accepted and 4 is
        // refused.
        table.items[6] = sim::SetupItemWord(4, 0x50, 6);  // runs past bit 7: two bits exist
        MapTable(table);
        items = std::make_unique<BiosSetupItems>(&io);
        // Both logs are cleared after the table search and construction, so tests see only the
        // traffic of their own calls.
        machine.GetTrace().Clear();
        cmos->ClearDataWrites();
    }
    CmosLayout layout;
    std::unique_ptr<BiosSetupItems> items;
};

TEST(BiosSetupItemsTest, WriteMovesByteAndChecksumByTheSameAmount)
{
    WriteFixture f(CmosLayout{0x3E});
    ASSERT_TRUE(f.items->IsLoaded());
    EXPECT_EQ(f.items->ReadItem(0), 3);
    const std::uint16_t upper = sim::StoredChecksum(f.cmos->Bytes(), 0x3E);

    // Field 3 becomes 5 at shift 4: 0x35 becomes 0x55, a rise of 0x20, and the upper checksum must
    // rise by the same 0x20.
    EXPECT_TRUE(f.items->WriteItem(0, 5, true));
    EXPECT_EQ(f.cmos->Byte(0x40), 0x55);
    EXPECT_EQ(sim::StoredChecksum(f.cmos->Bytes(), 0x3E), static_cast<std::uint16_t>(upper + 0x20));
    f.layout.ExpectValid(f.cmos->Bytes());
    EXPECT_EQ(f.items->ReadItem(0), 5);

    f.cmos->ClearDataWrites();
    EXPECT_TRUE(f.items->WriteItem(0, 3, true));
    EXPECT_EQ(f.cmos->Byte(0x40), 0x35);
    EXPECT_TRUE(f.items->WriteItem(0, 3, true));  // unchanged: rewritten, checksum written as it is
    // Each write logs the byte and then the checksum's high and low bytes; an unchanged value
    // still produces all three writes.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> expected = {
        {0x40, 0x35}, {0x3E, static_cast<std::uint8_t>(upper >> 8)}, {0x3F, static_cast<std::uint8_t>(upper)},
        {0x40, 0x35}, {0x3E, static_cast<std::uint8_t>(upper >> 8)}, {0x3F, static_cast<std::uint8_t>(upper)},
    };
    EXPECT_EQ(f.cmos->DataWrites(), expected);
    f.layout.ExpectValid(f.cmos->Bytes());

    std::uint8_t info[4];
    f.items->GetItemInfo(0, info);
    EXPECT_EQ(std::vector<std::uint8_t>(info, info + 4), (std::vector<std::uint8_t>{3, 4, 0x40, 3}));
    EXPECT_TRUE(f.machine.GetViolations().Empty());
}

// Bytes below 0x80 go through ports 0x70/0x71 and bytes from 0x80 up through 0x72/0x73, and each
// checksum byte uses the pair its own index selects, independently of the pair used for the item
// byte.
TEST(BiosSetupItemsTest, EachIndexMovesItsOwnChecksumThroughItsOwnPorts)
{
    struct Case {
        const char* name;
        std::uint8_t upperIndex;
        int setting;
        int value;
        std::vector<std::string> expectedLines;
    };
    const Case cases[] = {
        {"index 0x2D moves the lower checksum", 0x3E, 1, 0x0F,
         {"W 0x070<-0x2D", "W 0x071<-0x0F", "W 0x070<-0x2E", "W 0x070<-0x2F"}},
        {"index 0x85 goes through 0x72/0x73", 0x3E, 3, 0x00,
         {"W 0x072<-0x85", "W 0x073<-0x00", "W 0x070<-0x3E", "W 0x070<-0x3F"}},
        {"upper checksum at 0x9E goes through 0x72/0x73", 0x9E, 3, 0x00,
         {"W 0x072<-0x85", "W 0x073<-0x00", "W 0x072<-0x9E", "W 0x072<-0x9F"}},
        {"upper checksum at 0x9E for a lower-bank byte", 0x9E, 0, 1, {"W 0x070<-0x40", "W 0x072<-0x9E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFixture f(CmosLayout{c.upperIndex});
        EXPECT_TRUE(f.items->WriteItem(c.setting, c.value, true));
        EXPECT_EQ(f.items->ReadItem(c.setting), c.value);
        f.layout.ExpectValid(f.cmos->Bytes());
        const std::vector<std::string> lines = f.machine.GetTrace().PortLines();
        for (const std::string& line : c.expectedLines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        // Any selection of 0x85 through the lower-bank index port fails the case.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("W 0x070<-0x85"), std::string::npos) << "0x85 through the lower bank";
        EXPECT_TRUE(f.machine.GetViolations().Empty());
    }
}

TEST(BiosSetupItemsTest, IndexAtStartOfUpperRangeMovesTheUpperChecksum)
{
    WriteFixture f(CmosLayout{0x3E});
    const sim::CmosImage before = f.cmos->Bytes();
    // The field is bits 2-3 of 0x2E, and value differs from it in every case: field 1 goes to 2
    // with delta +4, while field 3 goes to 0 with delta -12, wrapped in the byte and in the
    // checksum alike.
    const int field = (before[0x2E] >> 2) & 3;
    const int value = field == 3 ? 0 : field + 1;
    EXPECT_TRUE(f.items->WriteItem(2, value, true));
    const int delta = (value - field) * 4;
    EXPECT_EQ(f.cmos->Byte(0x2E), static_cast<std::uint8_t>(before[0x2E] + delta));
    EXPECT_EQ(sim::StoredChecksum(f.cmos->Bytes(), 0x3E),
              static_cast<std::uint16_t>(sim::StoredChecksum(before, 0x3E) + delta));
}

// Every refused write must leave both port pairs and the CMOS data log untouched; each case starts
// from a fresh fixture.
TEST(BiosSetupItemsTest, RefusedWritesTouchNothing)
{
    struct Case {
        const char* name;
        int setting;
        int value;
    };
    const Case cases[] = {
        {"wider than its field", 0, 8}, {"negative", 0, -1},   {"marked absent", 4, 1},
        {"not in the table", 5, 1},     {"number 295", 295, 1}, {"number -1", -1, 1},
        {"number 70", 70, 1},           {"wider than the bits inside the byte", 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFixture f(CmosLayout{0x3E});
        EXPECT_FALSE(f.items->WriteItem(c.setting, c.value, true));
        EXPECT_EQ(f.CmosPortWrites(), 0u);
        EXPECT_TRUE(f.cmos->DataWrites().empty());
    }
    WriteFixture f(CmosLayout{0x3E});
    EXPECT_EQ(f.items->ReadItem(4), 0);
    EXPECT_EQ(f.items->ReadItem(295), 0);
}

TEST(BiosSetupItemsTest, FieldRunningPastTheByteTakesTheValuesOfItsBitsInside)
{
    WriteFixture f(CmosLayout{0x3E});
    // Bits 6-7 of 0x50 take each value in turn, while the six bits below must keep what Initial()
    // placed there.
    for (int value : {3, 0, 1}) {
        EXPECT_TRUE(f.items->WriteItem(6, value, true));
        EXPECT_EQ(f.items->ReadItem(6), value);
        EXPECT_EQ(f.cmos->Byte(0x50) & 0x3F, f.layout.Initial()[0x50] & 0x3F);
        f.layout.ExpectValid(f.cmos->Bytes());
    }
}

TEST(BiosSetupItemsTest, WithoutChecksumFixOnlyTheByteIsWritten)
{
    WriteFixture f(CmosLayout{0x3E});
    // 6 at shift 4 over the low nibble 5 gives 0x65; with the checksum fix off, no checksum byte
    // is written.
    EXPECT_TRUE(f.items->WriteItem(0, 6, false));
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> expected = {{0x40, 0x65}};
    EXPECT_EQ(f.cmos->DataWrites(), expected);
}

// Two threads writing settings under the same checksum: each write is one
// read-modify-write of byte and checksum, so no update is lost and no index/data
// pair is interleaved.
TEST(BiosSetupItemsTest, ConcurrentWritesKeepTheChecksumWhole)
{
    WriteFixture f(CmosLayout{0x3E});
    auto writer = [&](int setting, int top) {
        // Item 0 cycles through 0-7 and item 3 through 0-255; both of their bytes lie under the
        // checksum at 0x3E, so any lost update shows up in ExpectValid.
        for (int round = 0; round < 150; ++round) f.items->WriteItem(setting, round % (top + 1), true);
    };
    std::thread first(writer, 0, 7);
    std::thread second(writer, 3, 255);
    first.join();
    second.join();
    f.layout.ExpectValid(f.cmos->Bytes());
    EXPECT_TRUE(f.machine.GetViolations().Empty()) << f.machine.GetViolations().List().front();
}

// HasWispItem and HasWispItemAtStart must agree: true only for setting 39 with vendor 0x8086, or
// for setting 278 with vendor 0x1022 or 0x1002.
TEST(BiosSetupItemsTest, OneButtonSwitchSettingByHostBridgeVendor)
{
    struct Case {
        const char* name;
        std::uint8_t tag;
        int setting;  // present in the table; -1 none
        int vendor;   // -1: no host bridge
        bool expected;
    };
    const Case cases[] = {
        {"Intel with setting 39", 0x20, 39, 0x8086, true},
        {"Intel without setting 39", 0x20, 38, 0x8086, false},
        {"AMD with setting 278", 0x30, 278, 0x1022, true},
        {"ATI with setting 278", 0x30, 278, 0x1002, true},
        {"AMD with only setting 39", 0x20, 39, 0x1022, false},
        {"other vendor", 0x20, 39, 0x10DE, false},
        {"no host bridge", 0x20, 39, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SetupItemTable table;
        table.tag = c.tag;
        table.items[c.setting] = sim::SetupItemWord(1, 0x50, 0);
        BiosMachine m;
        m.MapTable(table);
        if (c.vendor >= 0) m.AddHostBridge(static_cast<std::uint16_t>(c.vendor));
        BiosSetupItems items(&m.io);
        EXPECT_EQ(items.HasWispItem(), c.expected);
        EXPECT_EQ(items.HasWispItemAtStart(), c.expected);
    }
}

// A null io must report one fatal message with exactly this text, and leave the items unloaded and
// every write refused.
TEST(BiosSetupItemsTest, NullDriverIsFatal)
{
    SimFixture f;
    BiosSetupItems items(nullptr);
    EXPECT_EQ(f.system.Host().FatalMessages(), std::vector<std::string>{"Driver Occurred Error!"});
    EXPECT_FALSE(items.IsLoaded());
    EXPECT_FALSE(items.WriteItem(0, 0, true));
}

// Permission and special mode bits of the path itself (lstat does not follow a link), or 0 if
// lstat fails.
unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A CMOS byte whose battery-backed copy cannot be kept is not written: the
// item write fails, and the CMOS and its state file keep what they held. What
// is planted at the name the state was once saved under changes nothing.
TEST(BiosSetupItemsTest, AWriteWhoseStateCannotBeSavedFailsAndTheStateFileStaysWhole)
{
    struct Case {
        const char* what;
        platform::process::FileCalls calls;
        std::function<void(const std::string& stateFile, const std::string& victim)> plant;
        bool lands;
    };
    const auto none = [](const std::string&, const std::string&) {};
    platform::process::FileCalls diskFull;
    // Every write call fails with ENOSPC, so the state save cannot complete.
    diskFull.write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    platform::process::FileCalls closeFails;
    // Closes the real descriptor, so none is left open, and then reports EIO.
    closeFails.close = [](int fd) {
        ::close(fd);
        errno = EIO;
        return -1;
    };
    const std::vector<Case> cases = {
        {"saved", {}, none, true},
        {"disk full", diskFull, none, false},
        {"I/O error at close", closeFails, none, false},
        {"a FIFO at cmos.bin.tmp", {},
         [](const std::string& stateFile, const std::string&) {
             ASSERT_EQ(::mkfifo((stateFile + ".tmp").c_str(), 0600), 0);
         },
         true},
        {"a link at cmos.bin.tmp", {},
         [](const std::string& stateFile, const std::string& victim) {
             std::filesystem::create_symlink(victim, stateFile + ".tmp");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string state = root.File("machines/QB5136");
        const std::string stateFile = state + "/cmos.bin";
        const std::string victim = root.File("victim");
        WriteFixture f(CmosLayout{0x3E}, state);
        ASSERT_TRUE(f.cmos->SetByte(0x41, f.cmos->Byte(0x41)));  // the state file as a first run leaves it
        // Both folders created for the state are expected to be private to the owner.
        EXPECT_EQ(ModeOf(root.File("machines")), 0700u);
        EXPECT_EQ(ModeOf(state), 0700u);
        const std::string before = root.Read("machines/QB5136/cmos.bin");
        ASSERT_EQ(before.size(), 256u);
        hostile::WriteBytes(victim, "someone else's\n");
        c.plant(stateFile, victim);

        bool landed = false;
        hostile::ReturnsAtOnce(stateFile + ".tmp", [&] {
            // The case's file call overrides apply only while this write runs.
            const platform::process::ScopedFileCalls calls(c.calls);
            landed = f.items->WriteItem(0, 5, true);
        }, O_RDONLY | O_NONBLOCK);
        EXPECT_EQ(landed, c.lands);
        const std::string after = root.Read("machines/QB5136/cmos.bin");
        // In every case the state file matches the live CMOS, and when the write fails it also
        // matches the bytes from before it.
        EXPECT_EQ(after, std::string(reinterpret_cast<const char*>(f.cmos->Bytes().data()), 256));
        EXPECT_EQ(f.items->ReadItem(0), c.lands ? 5 : 3);
        if (!c.lands) {
            EXPECT_EQ(after, before);
        }
        f.layout.ExpectValid(f.cmos->Bytes());
        EXPECT_EQ(root.Read("victim"), "someone else's\n");
        // Nothing but the state file (and what was planted) is left in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(state))
            EXPECT_TRUE(entry.path().filename() == "cmos.bin" || entry.path().filename() == "cmos.bin.tmp")
                << entry.path();
    }
}

// The machine's CMOS, ending the process (SIGKILL) as the data write of one
// byte comes: a program killed there, in the middle of a setting's writes.
class KilledAtCmosByte final : public sim::PortDevice {
public:
    KilledAtCmosByte(std::shared_ptr<sim::CmosRtc> cmos, std::uint8_t index)
        : m_cmos(std::move(cmos)), m_index(index)
    {
    }
    std::uint8_t ReadPort(std::uint16_t port) override { return m_cmos->ReadPort(port); }
    void WritePort(std::uint16_t port, std::uint8_t value) override { TryWritePort(port, value); }
    bool TryWritePort(std::uint16_t port, std::uint8_t value) override
    {
        // Mirrors the index selection of each bank (bit 7 masked off on 0x70), so that the next
        // data write can be checked against the watched index.
        if (port == 0x70) m_selected = value & 0x7F;
        if (port == 0x72) m_selected = value;
        // The kill comes before forwarding, so the watched byte never reaches the CMOS or its
        // state file.
        if ((port == 0x71 || port == 0x73) && m_selected == m_index) ::raise(SIGKILL);
        return m_cmos->TryWritePort(port, value);
    }
    // Selection and grouping are passed through, so the CMOS handles grouped writes as it would
    // without this wrapper.
    bool SelectsOnly(std::uint16_t port) const override { return m_cmos->SelectsOnly(port); }
    void BeginGroup() override { m_cmos->BeginGroup(); }
    bool EndGroup(bool keep) override { return m_cmos->EndGroup(keep); }

private:
    std::shared_ptr<sim::CmosRtc> m_cmos;
    std::uint8_t m_index;
    std::uint8_t m_selected = 0;
};

// A program on a simulated machine in its own process, killed (SIGKILL) in
// the middle of a BIOS item's write (its byte written, its checksum's high
// byte coming): the machine's kept CMOS holds the byte and its checksum both
// as they were, so the next run (and the BIOS) meets valid checksums.
TEST(BiosSetupItemsTest, AProgramKilledInTheMiddleOfAnItemWriteKeepsValidChecksums)
{
    TempFolder root;
    const std::string state = root.File("machines/QB5136");
    const CmosLayout layout{0x3E};
    // The child builds the machine, routes ports 0x70-0x73 through the killing device and writes
    // item 0; it is killed at the data write of 0x3E, after 0x40 has been sent.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        WriteFixture f(layout, state);
        f.cmos->SetByte(0x41, f.cmos->Byte(0x41));  // the state file as a first run leaves it
        // Mapped after construction, so the table search and the item loading in WriteFixture ran
        // on the plain CMOS.
        f.machine.MapPorts(0x70, 0x73, std::make_shared<KilledAtCmosByte>(f.cmos, 0x3E));
        f.items->WriteItem(0, 5, true);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    // _exit(0) runs only if no kill came, and that would fail this check.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string kept = root.Read("machines/QB5136/cmos.bin");
    ASSERT_EQ(kept.size(), 256u);
    sim::CmosImage image{};
    // The kept file is 256 bytes, so it fills the image exactly; both checksums must be valid over
    // it.
    std::copy(kept.begin(), kept.end(), image.begin());
    layout.ExpectValid(image);
    EXPECT_EQ(image[0x40], 0x35) << "the item's byte as it was";
}

}  // namespace
