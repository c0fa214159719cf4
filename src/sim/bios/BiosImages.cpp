/*
 * Builds the bytes of the BIOS structures tests place in simulated physical memory: a setup-item
 * table whose item words follow a per-tag slot order, 354-byte profile records, and 64 KB flash
 * windows. SetupItemOffset and BuildSetupItemTable both read the one Layouts table, so a test can
 * build a table and know where a setting's word lands. MapBiosImage and MapFlashWindow hand the
 * finished images to the Machine as RAM regions.
 */
#include "sim/bios/BiosImages.h"

#include <algorithm>

namespace sim {
namespace {

constexpr char kStartMarker[] = "$mGrTcE$";
constexpr char kEndMarker[] = "$mGCmCs$";
// Marks a slot no setting uses; such slots get 0xFFFF in a built table.
constexpr int kNone = -1;

// Slot order of each layout: the setting each successive item word serves.
struct Layout {
    std::uint8_t tag;
    // Offset of the first item word from the tag byte. It is 6 after the tag, a 1-byte length and
    // 4 header bytes, and 7 for the X58 layout, whose length is a 16-bit word.
    int firstOffset;
    std::vector<int> slots;
};

void AddRange(std::vector<int>& slots, int first, int last)
{
    for (int setting = first; setting <= last; ++setting) slots.push_back(setting);
}

const std::vector<Layout>& Layouts()
{
    // Built once, on the first call; static local initialization is thread-safe.
    static const std::vector<Layout> layouts = [] {
        std::vector<Layout> list;
        Layout intel{kSetupLayoutIntel, 6, {}};
        AddRange(intel.slots, 0, 12);
        intel.slots.push_back(kNone);
        intel.slots.push_back(36);
        AddRange(intel.slots, 13, 23);
        intel.slots.push_back(37);
        AddRange(intel.slots, 24, 35);
        intel.slots.insert(intel.slots.end(), 24, kNone);
        AddRange(intel.slots, 38, 53);
        list.push_back(intel);

        Layout x58{kSetupLayoutX58, 7, {}};
        AddRange(x58.slots, 54, 69);
        x58.slots.push_back(36);
        AddRange(x58.slots, 13, 17);
        x58.slots.push_back(37);
        AddRange(x58.slots, 18, 23);
        x58.slots.push_back(71);
        x58.slots.push_back(34);
        AddRange(x58.slots, 24, 31);
        x58.slots.push_back(35);
        AddRange(x58.slots, 32, 33);
        AddRange(x58.slots, 72, 150);
        AddRange(x58.slots, 38, 41);
        x58.slots.push_back(151);
        list.push_back(x58);

        Layout p{kSetupLayoutP, 6, {}};
        AddRange(p.slots, 152, 223);
        list.push_back(p);

        Layout amd{kSetupLayoutAmd, 6, {}};
        AddRange(amd.slots, 224, 294);
        list.push_back(amd);
        return list;
    }();
    return layouts;
}

const Layout* FindLayout(std::uint8_t tag)
{
    for (const Layout& layout : Layouts())
        if (layout.tag == tag) return &layout;
    return nullptr;
}

void PutRecordText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size, const std::string& text)
{
    for (std::size_t i = 0; i < size && i < text.size(); ++i) bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
}

void AppendMarker(std::vector<std::uint8_t>& bytes, const char* text)
{
    for (const char* c = text; *c; ++c) bytes.push_back(static_cast<std::uint8_t>(*c));
}

}  // namespace

std::uint16_t SetupItemWord(int width, int cmosIndex, int shift)
{
    // Example: SetupItemWord(2, 0x41, 3) = 0x2000 | 0x208 | 3 = 0x220B. Bit 11 is never set, and
    // out-of-range parts are masked, not rejected.
    return static_cast<std::uint16_t>((width & 0x0F) << 12 | (cmosIndex & 0xFF) << 3 | (shift & 0x07));
}

int SetupItemOffset(std::uint8_t tag, int setting)
{
    const Layout* layout = FindLayout(tag);
    if (!layout) return kNone;
    const auto it = std::find(layout->slots.begin(), layout->slots.end(), setting);
    // The setting < 0 test keeps a request for -1 from matching a kNone slot. Each slot is 2
    // bytes. In the Intel layout, setting 36 sits in slot 14, so its offset is 6 + 28 = 34.
    if (setting < 0 || it == layout->slots.end()) return kNone;
    return layout->firstOffset + 2 * static_cast<int>(it - layout->slots.begin());
}

std::vector<std::uint8_t> BuildSetupItemTable(const SetupItemTable& table)
{
    std::vector<std::uint8_t> body = {'K', 'A', 'R', 'V', 'O', 'S', 'E', 'T', 'U', 'P'};
    if (table.extendedHeader) body.insert(body.end(), {0x01, 0x02, 0x10, 0x00});

    const Layout* layout = FindLayout(table.tag);
    const bool wide = table.tag == kSetupLayoutX58;
    // An unknown tag still gets a section: 8 slots from offset 6, all 0xFFFF.
    const int firstOffset = layout ? layout->firstOffset : 6;
    const int slotCount = layout ? static_cast<int>(layout->slots.size()) : 8;
    // A caller's length goes into the length field as is, while the section's real size always
    // follows the layout, so a test can make the two disagree.
    const int length = table.sectionLength >= 0 ? table.sectionLength : firstOffset + 2 * slotCount;

    std::vector<std::uint8_t> section(static_cast<std::size_t>(firstOffset + 2 * slotCount), 0);
    section[0] = table.tag;
    section[1] = static_cast<std::uint8_t>(length);
    // Only the X58 layout stores the high byte; for the other layouts a length above 255 keeps
    // only its low byte.
    if (wide) section[2] = static_cast<std::uint8_t>(length >> 8);
    const std::size_t header = wide ? 3 : 2;
    for (std::size_t i = 0; i < 4; ++i) section[header + i] = static_cast<std::uint8_t>(0xA0 + i);
    for (int slot = 0; slot < slotCount; ++slot) {
        std::uint16_t word = 0xFFFF;
        if (layout && layout->slots[static_cast<std::size_t>(slot)] != kNone) {
            const auto item = table.items.find(layout->slots[static_cast<std::size_t>(slot)]);
            if (item != table.items.end()) word = item->second;
        }
        const std::size_t at = static_cast<std::size_t>(firstOffset + 2 * slot);
        section[at] = static_cast<std::uint8_t>(word);
        section[at + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    body.insert(body.end(), section.begin(), section.end());
    // keepBytes cuts the header-plus-section body before the markers are added, so the start
    // marker stays whole. A value at or above the body size changes nothing.
    if (table.keepBytes >= 0 && static_cast<std::size_t>(table.keepBytes) < body.size())
        body.resize(static_cast<std::size_t>(table.keepBytes));

    std::vector<std::uint8_t> bytes;
    AppendMarker(bytes, kStartMarker);
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (table.endMarker) AppendMarker(bytes, kEndMarker);
    bytes.push_back(table.checksumIndex);
    return bytes;
}

void MapBiosImage(Machine& machine, const std::vector<std::uint8_t>& bytes, std::uint32_t address)
{
    std::vector<std::uint8_t> image(kBiosImageSize, 0xFF);
    // An address of 0xF8000 lands at image offset 0x8000; bytes past the image end are dropped.
    const std::size_t offset = address - kBiosImageBase;
    for (std::size_t i = 0; i < bytes.size() && offset + i < image.size(); ++i) image[offset + i] = bytes[i];
    machine.MapMemory(kBiosImageBase, std::make_shared<RamRegion>(std::move(image), false));
    // 64 KB of zeroed RAM at 0x100000, right above the image.
    machine.MapMemory(kBiosImageBase + kBiosImageSize,
                      std::make_shared<RamRegion>(std::vector<std::uint8_t>(kBiosImageSize, 0)));
}

std::vector<std::uint8_t> BuildProfileRecord(const BiosProfileRecord& record)
{
    // Zero-filling first is what pads short texts, because PutRecordText writes at most the field
    // size.
    std::vector<std::uint8_t> bytes(kProfileRecordSize, 0);
    bytes[0] = '$';
    bytes[1] = 'u';
    bytes[2] = 'S';
    // Field offsets are: header 3, name 6, date 26, time 37, version 46, remark 66, CMOS 98. Since
    // 98 + 256 = 354, the record is filled exactly.
    std::copy(record.header.begin(), record.header.end(), bytes.begin() + 3);
    PutRecordText(bytes, 6, 20, record.name);
    // The unused mark is written after the name, so it replaces the name's first byte.
    if (record.unused) bytes[6] = 0xFF;
    PutRecordText(bytes, 26, 11, record.date);
    PutRecordText(bytes, 37, 9, record.time);
    PutRecordText(bytes, 46, 20, record.version);
    PutRecordText(bytes, 66, 32, record.remark);
    std::copy(record.cmos.begin(), record.cmos.end(), bytes.begin() + 98);
    return bytes;
}

FlashWindow BlankFlashWindow() { return FlashWindow(kFlashWindowSize, 0xFF); }

void PlaceInWindow(FlashWindow& window, std::size_t offset, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = 0; i < bytes.size() && offset + i < window.size(); ++i) window[offset + i] = bytes[i];
}

std::vector<std::uint8_t> ProfileWindowMarker() { return {'u', 'C', 's', 'C'}; }

void MapFlashWindow(Machine& machine, std::uint32_t base, FlashWindow window)
{
    machine.MapMemory(base, std::make_shared<RamRegion>(std::move(window), false));
}

}  // namespace sim
