/*
 * Reads and writes the BIOS over-clocking profile record: it pulls text fields out of it, tells
 * stored slots from empty ones, turns a record into ".ocprofile" file bytes and back, and writes
 * the text report. EncodeFile subtracts kFileAddend from every byte and DecodeFile adds it back,
 * both wrapping modulo 256, so they undo each other. BuildReport reads the CMOS image at
 * kImageOffset through the per-row ItemInfo descriptions the caller supplies. kRows gives each
 * row's report label and one BIOS item per board kind, which RowItem looks up.
 */
#include "pages/timing_profile/OcProfileFile.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace ocprofile {

// Rows are in report order; each items array holds one entry per BoardKind in the order Amd, X58,
// Other, which RowItem selects by the enum's value.
const std::array<RowSpec, kRowCount> kRows = {{
    {"CPU_Ratio", {225, 6, 6}},
    {"CPU_FSB", {224, 60, 5}},
    {"CPU_Vcore", {238, 54, 0}},
    {"CPU_VTTD", {231, 59, 1}},
    {"PCH_1_8_Voltage", {232, 58, 8}},
    {"PCH_1_05_Voltage", {234, 7, 7}},
    {"Memory_Voltage", {235, 57, 4}},
    {"DDR_VREF_CA_A_Voltage", {233, 62, 9}},
    {"DDR_VREF_CA_B_Voltage", {236, 63, 10}},
    {"DDR_VREF_QA_A_Voltage", {237, 64, 11}},
    {"DDR_VREF_QA_B_Voltage", {12, 12, 12}},
    {"DRAM_Timing_Mode", {241, 36, 36}},
    {"Momery_Timing", {242, 13, 13}},
    {"CAS_Latency", {243, 14, 14}},
    {"tRCD", {244, 15, 15}},
    {"tRP", {245, 16, 16}},
    {"tRAS", {246, 17, 17}},
    {"tRFC", {247, 18, 18}},
    {"tWR", {248, 19, 19}},
    {"tWTR", {249, 20, 20}},
    {"tRRD", {250, 21, 21}},
    {"tRTP", {251, 22, 22}},
    {"tFAW", {23, 23, 23}},
}};

namespace {

// Index of "CPU_FSB" in kRows; its report value is the image byte plus 100, so a byte of 33 is
// reported as 133, "85h".
constexpr int kCpuFsbRow = 1;
// This row's line ends without the "h" of the others.
constexpr int kPlainEndRow = 10;

// Upper-case hex with no prefix or padding: 10 gives "A" and 255 gives "FF"; a negative value is
// taken as unsigned, so -1 gives "FFFFFFFF", which still fits the buffer.
std::string Hex(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

// Stops at the first zero byte or after field.size bytes, whichever comes first; bytes above 0x7F
// pass through unchanged as raw chars.
std::string FieldBytes(const std::uint8_t* record, Field field)
{
    std::string bytes;
    for (int i = 0; i < field.size && record[field.offset + i] != 0; ++i)
        bytes += static_cast<char>(record[field.offset + i]);
    return bytes;
}

std::string FieldText(const std::uint8_t* record, Field field)
{
    const std::string bytes = FieldBytes(record, field);
    // Latin-1 maps each byte to the code point of the same value, and toStdString yields UTF-8, so
    // a byte 0xE9 becomes two bytes.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

bool IsStoredProfile(const std::uint8_t* record)
{
    // Reads only the first three bytes and the first byte of the name at offset 6; a record of
    // zeros fails the header test.
    return std::memcmp(record, "$uS", 3) == 0 && record[kNameField.offset] != 0xFF;
}

std::string EncodeFile(const std::uint8_t* record)
{
    // Each byte wraps in uint8_t: 0x10 - 0x5A gives 0xB6.
    std::string contents(kRecordSize, '\0');
    for (int i = 0; i < kRecordSize; ++i)
        contents[static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint8_t>(record[i] - kFileAddend));
    return contents;
}

FileCheck DecodeFile(const std::string& contents, Record& record)
{
    // The size is checked first, so a file of any other length is WrongSize even when it starts
    // with the header; record is assigned only at the end, so a rejected file leaves it untouched.
    if (contents.size() != static_cast<std::size_t>(kRecordSize)) return FileCheck::WrongSize;
    Record decoded{};
    for (int i = 0; i < kRecordSize; ++i)
        decoded[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(contents[static_cast<std::size_t>(i)]) + kFileAddend);
    // The header is compared after the addend has been added back, on the decoded bytes.
    if (std::memcmp(decoded.data(), "$uS", 3) != 0) return FileCheck::WrongHeader;
    record = decoded;
    return FileCheck::Ok;
}

bool NamesBoard(const std::uint8_t* record, int boardId)
{
    // A plain substring test: boardId 12 also matches a version field containing "1234".
    return FieldBytes(record, kBiosVersionField).find(std::to_string(boardId)) != std::string::npos;
}

int RowItem(int row, BoardKind kind)
{
    // row must lie in 0..kRowCount-1; kind picks the column by its enum value.
    return kRows[static_cast<std::size_t>(row)].items[static_cast<int>(kind)];
}

int FieldValue(const std::uint8_t* image, const ItemInfo& info)
{
    const int width = info[3];
    if (width == 0) return 0;
    // Widths of 8 or more mask a whole byte; the shift is taken modulo 8. For example, shift 2 and
    // width 3 on byte 0xB4 give 0x2D & 7 = 5.
    const int mask = width >= 8 ? 0xFF : (1 << width) - 1;
    return (image[info[2]] >> (info[1] & 7)) & mask;
}

std::string BuildReport(const std::uint8_t* record, const std::array<ItemInfo, kRowCount>& infos)
{
    std::string report;
    report += "Profile Name: " + FieldBytes(record, kNameField) + "\n";
    report += "Profile Date: " + FieldBytes(record, kDateField) + "\n";
    report += "Profile Time:" + FieldBytes(record, kTimeField) + "\n";
    report += "Profile BIOSVersion: " + FieldBytes(record, kBiosVersionField) + "\n";
    report += "Profile Remark: " + FieldBytes(record, kRemarkField) + "\n";
    report += "\n";
    const std::uint8_t* image = record + kImageOffset;
    for (int row = 0; row < kRowCount; ++row) {
        const ItemInfo& info = infos[static_cast<std::size_t>(row)];
        // The report prints the whole CMOS byte at index info[2], not FieldValue; shift and width
        // are only listed.
        const int value = image[info[2]] + (row == kCpuFsbRow ? 100 : 0);
        report += kRows[static_cast<std::size_t>(row)].reportLabel;
        report += ": Value(" + Hex(value) + "h) Byte(" + Hex(info[2]) + "h) Size(" + Hex(info[3]) + "h) StartBit(" +
                  Hex(info[1]) + (row == kPlainEndRow ? ")" : "h)") + "\n";
    }
    report += "\n";
    // Dumps image bytes 0 through 254, sixteen to a line, each followed by a space or, after every
    // sixteenth, a newline, so the last line holds fifteen bytes and ends with a space.
    for (int i = 0; i < kImageSize - 1; ++i) {
        report += Hex(image[i]);
        report += (i + 1) % 16 == 0 ? "\n" : " ";
    }
    return report;
}

}  // namespace ocprofile
