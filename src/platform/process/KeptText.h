#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How the program keeps a text it did not make (a board's class and version
// as DMI or TUNEWRIGHT_MACHINE give them, a machine start) in its own files
// and in the names of its folders, so that whatever bytes the text holds it
// is read back the same and never breaks the file's lines or the path.
//
// One rule: every byte other than a letter, a digit, '_', '-', '@' and a '.'
// that is not the first byte is written "%XX", the byte's value (0x00-0xFF)
// in two upper-case hex digits. '%' itself is written "%25", so the escaped
// text tells every text apart, and it holds no control character, no space,
// no '/' and no '=': it is one word on a line and one name in a path, never
// "." or "..".
namespace platform::process {

std::string EscapeText(std::string_view text);

// The text EscapeText wrote. Bytes it never escapes but that a line may hold
// (a space, '=', bytes from 0x80 on, as files written before the rule hold
// them) are taken as they stand. Nothing for a '%' without two hex digits
// after it or a control character (0x00-0x1F, 0x7F): no text escaped so.
std::optional<std::string> UnescapeText(std::string_view escaped);

// The longest file or folder name the program makes from a text: the
// shortest name limit of a Linux file system in use (eCryptfs with encrypted
// names: 143 bytes; ext4, XFS and Btrfs take 255).
inline constexpr std::size_t kLongestTextName = 143;

// A file or folder name for text: EscapeText(text) while it fits
// kLongestTextName; a longer one is cut to its first bytes (never inside a
// "%XX") followed by '~' and 32 hex digits of the SHA-256 digest of the whole
// text, kLongestTextName bytes in all. An escaped text holds no '~', so a
// shortened name is never the name of a text that fits, and two texts get two
// names.
std::string NameForText(std::string_view text);

// The SHA-256 digest of bytes, in 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace platform::process
