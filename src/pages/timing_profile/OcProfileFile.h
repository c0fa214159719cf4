#pragma once

#include <array>
#include <cstdint>
#include <string>

// The over-clocking profile as the BIOS keeps it, the ".ocprofile" file that
// holds one, and the "profile.rep" text report of a shown profile.
//
// Record (354 bytes): 0 header (3, "$uS"), 3 second header (3), 6 name (20),
// 26 date (11), 37 time (9), 46 BIOS version (20), 66 remark (32), 98 CMOS
// image (256). Text fields are single-byte text ending at their first zero or
// at the field's end.
namespace ocprofile {

inline constexpr int kRecordSize = 354;
inline constexpr int kViewSize = 2 * kRecordSize;
inline constexpr int kImageOffset = 98;
inline constexpr int kImageSize = 256;
// The file holds each record byte less this addend (modulo 256).
inline constexpr std::uint8_t kFileAddend = 0x5A;

struct Field {
    int offset;
    int size;
};
inline constexpr Field kNameField{6, 20};
inline constexpr Field kDateField{26, 11};
inline constexpr Field kTimeField{37, 9};
inline constexpr Field kBiosVersionField{46, 20};
inline constexpr Field kRemarkField{66, 32};

using Record = std::array<std::uint8_t, kRecordSize>;

// The field's bytes up to its first zero, unconverted.
std::string FieldBytes(const std::uint8_t* record, Field field);
// The same as UTF-8 text for display (the bytes are Latin-1).
std::string FieldText(const std::uint8_t* record, Field field);

// A slot holds a profile only when its record begins with "$uS" and its name
// does not begin with 0xFF (the BIOS's mark of an unused slot); a slot the
// flash held no record for reads as zeros and is empty too.
bool IsStoredProfile(const std::uint8_t* record);

// ---- the ".ocprofile" file ----
std::string EncodeFile(const std::uint8_t* record);

enum class FileCheck { Ok, WrongSize, WrongHeader };
// Decodes file contents into record. Only a file of exactly 354 bytes whose
// record begins with "$uS" is taken; otherwise record is left as it was.
FileCheck DecodeFile(const std::string& contents, Record& record);
// Whether the record's BIOS version field names the board ("%d" of boardId
// occurring in it).
bool NamesBoard(const std::uint8_t* record, int boardId);

// ---- the report ----
// The rows of the profile page, in report order.
inline constexpr int kRowCount = 23;
enum class BoardKind { Amd, X58, Other };
struct RowSpec {
    const char* reportLabel;
    int items[3];  // AMD, X58, other boards
};
extern const std::array<RowSpec, kRowCount> kRows;
int RowItem(int row, BoardKind kind);

// One row's item description: [0] live value, [1] shift, [2] CMOS index, [3] width.
using ItemInfo = std::array<std::uint8_t, 4>;

// The field value of an item in a CMOS image: (byte >> shift) & (2^width - 1);
// 0 for a width of 0.
int FieldValue(const std::uint8_t* image, const ItemInfo& info);

// The whole report of a record: the header lines, one line per row (described
// by infos, in row order) and the dump of CMOS image bytes 0-254.
std::string BuildReport(const std::uint8_t* record, const std::array<ItemInfo, kRowCount>& infos);

}  // namespace ocprofile
