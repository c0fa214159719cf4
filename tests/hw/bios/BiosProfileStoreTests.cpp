/*
 * Tests BiosProfileStore against a simulated machine with flash windows and CMOS. The flash side
 * covers finding the marker window, the 256-byte block signature search, record limits, text
 * fields and the view buffer. The CMOS side covers writing an image: only changed bytes, two
 * masked checksums, locking against concurrent writers, and refusing bad input. Each test maps
 * windows or CMOS contents first, then builds the store, because the store reads flash when it is
 * built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/WaitCursorHook.h"
#include "hw/bios/BiosProfileStore.h"
#include "sim/bios/BiosImages.h"
#include "sim/cmos/CmosRtc.h"

using sim::RequestKind;

namespace {

// The profile windows are not in ascending order. The first window ends at 0xFFEDEFFF, just below
// kThird, so reads in the first two windows all stay below kThird.
constexpr std::uint32_t kFirst = sim::kProfileWindows[0];   // 0xFFECF000
constexpr std::uint32_t kSecond = sim::kProfileWindows[1];  // 0xFFCCF000
constexpr std::uint32_t kThird = sim::kProfileWindows[2];   // 0xFFEDF000

sim::BiosProfileRecord Named(const std::string& name)
{
    sim::BiosProfileRecord record;
    record.name = name;
    record.date = "2010/06/01";
    record.time = "12:30:45";
    record.version = "V1.8 QB5136";
    record.remark = "Memory 1600 9-9-9-24";
    return record;
}

// A flash window: the marker (when wanted) and records at window offsets.
sim::FlashWindow Window(bool marker, const std::vector<std::pair<std::size_t, sim::BiosProfileRecord>>& records)
{
    sim::FlashWindow window = sim::BlankFlashWindow();
    // The marker always sits at offset 0x10, below every record offset these tests use.
    if (marker) sim::PlaceInWindow(window, 0x10, sim::ProfileWindowMarker());
    for (const auto& [offset, record] : records) sim::PlaceInWindow(window, offset, sim::BuildProfileRecord(record));
    return window;
}

struct FlashMachine : SimFixture {
    std::shared_ptr<sim::CmosRtc> cmos;
    explicit FlashMachine(const sim::CmosImage& contents = {}) { cmos = sim::AttachCmos(machine, contents); }
    void Map(std::uint32_t base, sim::FlashWindow window) { sim::MapFlashWindow(machine, base, std::move(window)); }
    // Reports whether any traced flash read reached the given address or beyond. Tests use it to
    // prove a window was never touched.
    bool ReadAtOrAbove(std::uint32_t address)
    {
        const auto reads = machine.GetTrace().Of(RequestKind::MemoryRead);
        return std::any_of(reads.begin(), reads.end(), [&](const sim::Request& r) { return r.address >= address; });
    }
};

// The first window has a record but no marker, so it is skipped. The second window holds the
// marker, so its records are listed. Reading stops there: the third window's record is never read.
TEST(BiosProfileStoreTest, FirstWindowWithTheMarkerHoldsTheProfiles)
{
    FlashMachine m;
    m.Map(kFirst, Window(false, {{0x400, Named("not here")}}));
    m.Map(kSecond, Window(true, {{0x100, Named("Gaming")}, {0x300, Named("Silent")}}));
    m.Map(kThird, Window(true, {{0x100, Named("third")}}));

    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileCount(), 2);
    EXPECT_EQ(store.GetProfileText(0, 0), "Gaming");
    EXPECT_EQ(store.GetProfileText(1, 0), "Silent");
    EXPECT_EQ(store.GetProfileText(2, 0), "");
    EXPECT_FALSE(m.ReadAtOrAbove(kThird)) << "the window after the profile window was read";
}

// The search ends at the first window with a marker, even when that window has no records.
TEST(BiosProfileStoreTest, MarkerWithoutRecordsMeansNoProfilesEvenIfLaterWindowsHaveSome)
{
    FlashMachine m;
    m.Map(kFirst, Window(true, {}));
    m.Map(kSecond, Window(true, {{0x100, Named("Gaming")}}));

    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileCount(), 0);
    EXPECT_EQ(store.GetProfileText(0, 0), "");
}

// When no profile exists, GetProfile still clears the whole view. The 0xAA fill proves the zeros
// were written.
TEST(BiosProfileStoreTest, NoFlashMeansNoProfiles)
{
    FlashMachine m;
    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileCount(), 0);
    std::array<std::uint8_t, BiosProfileStore::kViewSize> view;
    view.fill(0xAA);
    store.GetProfile(0, view.data());
    EXPECT_TRUE(std::all_of(view.begin(), view.end(), [](std::uint8_t b) { return b == 0; }));
}

// Each signature starts at 0x150 (inside a block), 0x1FE (split over the 0x200 boundary) or 0x3FD
// (its last byte at 0x3FF). All three must be found. A record is read as one 354-byte read at its
// hit address.
TEST(BiosProfileStoreTest, SignaturesAcrossAndAtTheEndOfA256ByteBlockAreFound)
{
    FlashMachine m;
    m.Map(kFirst, Window(true, {{0x150, Named("first")}, {0x1FE, Named("crossing")}, {0x3FD, Named("block end")}}));

    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileCount(), 3);
    EXPECT_EQ(store.GetProfileText(0, 0), "first");
    EXPECT_EQ(store.GetProfileText(1, 0), "crossing");
    EXPECT_EQ(store.GetProfileText(2, 0), "block end");
    const auto reads = m.machine.GetTrace().Of(RequestKind::MemoryRead);
    EXPECT_NE(std::find_if(reads.begin(), reads.end(),
                           [](const sim::Request& r) { return r.address == 0xFFECF150 && r.size == 354; }),
              reads.end());
}

// Each search of a flash window shows the wait cursor from before its first
// read to after its last; reading the records themselves does not.
TEST(BiosProfileStoreTest, EachFlashSearchShowsTheWaitCursor)
{
    FlashMachine m;
    m.Map(kFirst, Window(true, {{0x150, Named("a")}}));
    std::vector<std::pair<bool, std::size_t>> shown;  // (busy, flash reads made so far)
    hw::SetWaitCursorHook([&](bool busy) { shown.emplace_back(busy, m.machine.GetTrace().Of(RequestKind::MemoryRead).size()); });
    BiosProfileStore store(&m.io);
    hw::SetWaitCursorHook({});

    ASSERT_EQ(store.GetProfileCount(), 1);
    // The marker search, then the record search: 256 block reads each.
    const std::vector<std::pair<bool, std::size_t>> expected = {{true, 0}, {false, 256}, {true, 256}, {false, 512}};
    EXPECT_EQ(shown, expected);
    // The one read after the searches is the single record read, made without the cursor.
    EXPECT_EQ(m.machine.GetTrace().Of(RequestKind::MemoryRead).size(), 513u) << "the record read follows";
}

TEST(BiosProfileStoreTest, SearchFindsEveryHitAndSkipsBlocksThatCannotBeRead)
{
    std::vector<std::string> hits;
    FlashMachine m;
    sim::FlashWindow window = Window(true, {{0x150, Named("a")}, {0x2000, Named("b")}});
    // 0xFFFD puts the signature's last byte at the window's end. kFirst + 0xFFFD = 0xFFEDEFFD, the
    // second expected hit.
    sim::PlaceInWindow(window, 0xFFFD, {'$', 'u', 'S'});  // the window's last three bytes
    m.Map(kFirst, std::move(window));
    // Failing reads over the block at 0x2000 hides record "b", so the count is 2, not 3.
    m.machine.GetFaults().FailRange(RequestKind::MemoryRead, kFirst + 0x2000, kFirst + 0x20FF);
    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.FindSignature(kFirst, "$uS", hits), 2);
    EXPECT_EQ(hits, (std::vector<std::string>{"FFECF150", "FFEDEFFD"}));
    // ParseHexAddress returns a floating value: 0xFFECF150 comes back as 4293718352.0.
    EXPECT_EQ(BiosProfileStore::ParseHexAddress("FFECF150"), 4293718352.0);
    EXPECT_EQ(BiosProfileStore::ParseHexAddress("0000A0B0"), 0xA0B0);
}

TEST(BiosProfileStoreTest, OnlyTheFirstSixRecordsAreKeptButAllAreCounted)
{
    std::vector<std::pair<std::size_t, sim::BiosProfileRecord>> records;
    // Seven records are placed 0x200 apart from 0x1000. The count includes all seven, but only
    // slots 0–5 are filled, so slot 6 comes back empty.
    for (int i = 0; i < 7; ++i) records.emplace_back(0x1000 + 0x200 * i, Named("P" + std::to_string(i + 1)));
    FlashMachine m;
    m.Map(kFirst, Window(true, records));

    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileCount(), 7);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(store.GetProfileText(k, 0), "P" + std::to_string(k + 1));
    EXPECT_EQ(store.GetProfileText(6, 0), "");
}

TEST(BiosProfileStoreTest, RecordCutByTheWindowsEndStaysEmpty)
{
    FlashMachine m;
    // The record at 0xFF80 has only 0x80 bytes left before the window ends. It still counts, but
    // its slot stays zeroed: an empty name and a CMOS dump of 00 bytes.
    m.Map(kFirst, Window(true, {{0x100, Named("whole")}, {0xFF80, Named("cut")}}));

    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileCount(), 2);
    EXPECT_EQ(store.GetProfileText(0, 0), "whole");
    EXPECT_EQ(store.GetProfileText(1, 0), "");
    EXPECT_EQ(store.GetProfileText(1, 5).substr(0, 3), "00 ");
}

TEST(BiosProfileStoreTest, TextsAreBoundedByTheirFields)
{
    // Each field fills its full width with no terminator, so the text must be cut at the field
    // size, not at a zero byte.
    sim::BiosProfileRecord full = Named("ABCDEFGHIJKLMNOPQRST");  // 20 characters, no zero byte
    full.date = "2010/06/01X";                                    // 11
    full.remark = std::string(32, 'r');
    full.time = "12:30:4\xE9";  // Latin-1 e-acute
    sim::BiosProfileRecord unused = Named("ignored");
    unused.unused = true;
    FlashMachine m;
    m.Map(kFirst, Window(true, {{0x100, full}, {0x300, unused}}));

    BiosProfileStore store(&m.io);
    EXPECT_EQ(store.GetProfileText(0, 0), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(store.GetProfileText(0, 1), "2010/06/01X");
    // The Latin-1 byte 0xE9 is returned as its UTF-8 form C3 A9.
    EXPECT_EQ(store.GetProfileText(0, 2), "12:30:4\xC3\xA9");
    EXPECT_EQ(store.GetProfileText(0, 3), "V1.8 QB5136");
    EXPECT_EQ(store.GetProfileText(0, 4), std::string(32, 'r'));
    // An unused record has an empty name, but its other fields can still be read.
    EXPECT_EQ(store.GetProfileText(1, 0), "");
    EXPECT_EQ(store.GetProfileText(1, 1), "2010/06/01");
    // Field 6 and profile -1 are out of range, and both give an empty string.
    EXPECT_EQ(store.GetProfileText(0, 6), "");
    EXPECT_EQ(store.GetProfileText(-1, 0), "");
}

TEST(BiosProfileStoreTest, CmosImageTextIsSixteenLinesOfSixteenEntries)
{
    sim::BiosProfileRecord record = Named("dump");
    for (int i = 0; i < 256; ++i) record.cmos[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    FlashMachine m;
    m.Map(kFirst, Window(true, {{0x100, Named("0")}, {0x300, Named("1")}, {0x500, record}}));

    BiosProfileStore store(&m.io);
    const std::string dump = store.GetProfileText(2, 5);
    // 16 lines, each of 16 entries of "XX " plus a newline: 16 × 49 = 784 characters.
    ASSERT_EQ(dump.size(), 16u * (16 * 3 + 1));
    EXPECT_EQ(dump.substr(0, 49), "FF FE FD FC FB FA F9 F8 F7 F6 F5 F4 F3 F2 F1 F0 \n");
    EXPECT_EQ(dump.substr(dump.size() - 49), "0F 0E 0D 0C 0B 0A 09 08 07 06 05 04 03 02 01 00 \n");
}

TEST(BiosProfileStoreTest, ViewHoldsTheRecordTwiceAndProfileSixUnpacksTheCallersRecord)
{
    sim::BiosProfileRecord record = Named("Gaming");
    record.cmos[0x40] = 0x5A;
    const std::vector<std::uint8_t> bytes = sim::BuildProfileRecord(record);
    FlashMachine m;
    m.Map(kFirst, Window(true, {{0x100, record}}));
    BiosProfileStore store(&m.io);

    std::array<std::uint8_t, BiosProfileStore::kViewSize> view{};
    store.GetProfile(0, view.data());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), view.begin()));
    // The second copy of the record starts kRecordSize bytes into the view.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), view.begin() + BiosProfileStore::kRecordSize));
    EXPECT_EQ(view[452 + 0x40], 0x5A);

    std::array<std::uint8_t, BiosProfileStore::kViewSize> own{};
    std::copy(bytes.begin(), bytes.end(), own.begin());
    // Slot 6 takes the record from the first copy in the caller's buffer and fills the rest as for
    // a stored profile. The result equals the view of slot 0.
    store.GetProfile(6, own.data());
    EXPECT_EQ(own, view);

    std::array<std::uint8_t, BiosProfileStore::kViewSize> untouched{};
    // Slot 7 is neither a stored profile nor the caller's slot, so the buffer is left all zero.
    store.GetProfile(7, untouched.data());
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](std::uint8_t b) { return b == 0; }));
}

// A board mask, a profile image and CMOS holding that image with both
// checksums as the BIOS keeps them (masked sums, upper one at 0x3E/0x3F).
struct CmosSetup {
    std::array<std::uint8_t, 256> mask{};
    sim::CmosImage image{};

    CmosSetup()
    {
        for (int i = 0; i < 256; ++i) {
            // Byte i holds (i*13+7) mod 256, so every byte differs from its neighbours. The mask
            // keeps only the low nibble at indices divisible by 3.
            image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + 7);
            mask[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x0F : 0xFF);
        }
        // Clearing the mask at 0x3E/0x3F keeps the upper checksum bytes from counting toward their
        // own sum, which covers 0x30–0xFF.
        mask[0x3E] = mask[0x3F] = 0;
        Seal(image);
    }
    void Seal(sim::CmosImage& target) const
    {
        // The lower sum covers 0x10–0x2D and goes to 0x2E/0x2F. The upper sum covers 0x30–0xFF and
        // goes to 0x3E/0x3F.
        sim::StoreChecksum(target, 0x2E, sim::CmosSum(target, 0x10, 0x2D, mask.data()));
        sim::StoreChecksum(target, 0x3E, sim::CmosSum(target, 0x30, 0xFF, mask.data()));
    }
};

TEST(BiosProfileStoreTest, WritingTheImageCmosAlreadyHoldsWritesNothing)
{
    CmosSetup setup;
    FlashMachine m(setup.image);
    sim::BiosProfileRecord record = Named("same");
    record.cmos = setup.image;
    m.Map(kFirst, Window(true, {{0x100, record}}));
    BiosProfileStore store(&m.io);

    // Slot 0 holds exactly the CMOS contents, so every byte compares equal and no data write is
    // made.
    store.WriteProfileToCmos(0, nullptr, setup.mask.data());
    EXPECT_TRUE(m.cmos->DataWrites().empty());
    EXPECT_TRUE(m.machine.GetViolations().Empty());
}

TEST(BiosProfileStoreTest, WritingAnImageWritesChangedBytesAndBothMaskedChecksums)
{
    CmosSetup setup;
    FlashMachine m(setup.image);
    BiosProfileStore store(&m.io);

    sim::CmosImage wanted = setup.image;
    wanted[0x05] ^= 0xFF;  // RTC area: never written
    wanted[0x20] ^= 0x01;  // lower range
    wanted[0x2E] ^= 0xFF;  // lower checksum byte: only as the checksum
    wanted[0x41] ^= 0x10;  // upper range
    wanted[0x90] ^= 0x02;  // upper bank
    wanted[0x93] ^= 0xF0;  // differs only in bits the mask clears (0x93 % 3 == 0)
    m.machine.GetTrace().Clear();
    store.WriteProfileToCmos(BiosProfileStore::kCallerProfile, wanted.data(), setup.mask.data());

    sim::CmosImage expected = wanted;
    expected[0x05] = setup.image[0x05];
    setup.Seal(expected);
    EXPECT_EQ(m.cmos->Bytes(), expected);
    // The upper sum moves only by the changes at 0x41 and 0x90. The change at 0x93 is all in bits
    // the 0x0F mask clears.
    EXPECT_EQ(sim::StoredChecksum(expected, 0x3E), sim::StoredChecksum(setup.image, 0x3E) +
                                                        (wanted[0x41] - setup.image[0x41]) +
                                                        (wanted[0x90] - setup.image[0x90]));
    std::vector<std::uint8_t> written;
    for (const auto& [index, value] : m.cmos->DataWrites()) written.push_back(index);
    // Bytes are written in index order. The lower checksum comes straight after the lower range,
    // and the upper checksum comes last. 0x93 is still written, because its raw value changed.
    EXPECT_EQ(written, (std::vector<std::uint8_t>{0x20, 0x2E, 0x2F, 0x41, 0x90, 0x93, 0x3E, 0x3F}));
    const std::vector<std::string> lines = m.machine.GetTrace().PortLines();
    // The byte at 0x90 is reached by writing its index to port 0x72.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "W 0x072<-0x90"), lines.end());
    EXPECT_TRUE(m.machine.GetViolations().Empty());
}

// Two threads writing different images: each image lands whole with the
// checksums of its own bytes, never a mix of both under either one's sums.
TEST(BiosProfileStoreTest, ConcurrentImageWritesLeaveOneWholeImage)
{
    CmosSetup setup;
    FlashMachine m(setup.image);
    // Recording is turned off so the trace does not fill up over 80 image writes.
    m.machine.GetTrace().SetRecording(false);
    BiosProfileStore store(&m.io);
    sim::CmosImage other = setup.image;
    // Every data byte from 0x10 up is changed, so any mix of the two images would show. The
    // checksum bytes are left for Seal to set.
    for (int i = 0x10; i <= 0xFF; ++i)
        if (i != 0x2E && i != 0x2F && i != 0x3E && i != 0x3F) other[static_cast<std::size_t>(i)] ^= 0x5A;
    setup.Seal(other);

    auto writer = [&](const sim::CmosImage& image) {
        for (int round = 0; round < 40; ++round)
            store.WriteProfileToCmos(BiosProfileStore::kCallerProfile, image.data(), setup.mask.data());
    };
    std::thread first(writer, std::cref(setup.image));
    std::thread second(writer, std::cref(other));
    first.join();
    second.join();

    sim::CmosImage sealed = m.cmos->Bytes();
    // Sealing the final bytes again must change nothing, so the stored checksums match the data
    // left behind.
    setup.Seal(sealed);
    EXPECT_EQ(m.cmos->Bytes(), sealed);
    const bool firstWhole = std::equal(setup.image.begin() + 0x10, setup.image.end(), m.cmos->Bytes().begin() + 0x10);
    const bool otherWhole = std::equal(other.begin() + 0x10, other.end(), m.cmos->Bytes().begin() + 0x10);
    EXPECT_TRUE(firstWhole || otherWhole);
    EXPECT_TRUE(m.machine.GetViolations().Empty()) << m.machine.GetViolations().List().front();
}

TEST(BiosProfileStoreTest, NoMaskNoImageOrAnEmptySlotWritesNothing)
{
    CmosSetup setup;
    FlashMachine m(setup.image);
    m.Map(kFirst, Window(true, {{0x100, Named("only")}, {0xFF80, Named("cut")}}));
    BiosProfileStore store(&m.io);
    ASSERT_EQ(store.GetProfileCount(), 2);
    sim::CmosImage wanted{};
    // Slot 6 with no mask, and slot 6 with no image, are both refused.
    store.WriteProfileToCmos(6, wanted.data(), nullptr);
    store.WriteProfileToCmos(6, nullptr, setup.mask.data());
    // Slot 1 was counted but could not be read, and slot 5 was never filled. Neither may reach
    // CMOS.
    store.WriteProfileToCmos(1, nullptr, setup.mask.data());  // its record could not be read
    store.WriteProfileToCmos(5, nullptr, setup.mask.data());  // never found
    EXPECT_TRUE(m.cmos->DataWrites().empty());
}

TEST(BiosProfileStoreTest, NullDriverIsFatal)
{
    SimFixture f;
    // With no driver, building the store reports the fatal message once and leaves it with no
    // profiles.
    BiosProfileStore store(nullptr);
    EXPECT_EQ(f.system.Host().FatalMessages(), std::vector<std::string>{"Driver Occurred Error!"});
    EXPECT_EQ(store.GetProfileCount(), 0);
}

}  // namespace
