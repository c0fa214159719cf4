/*
 * Escapes any bytes into text that stays one word on a line and one name in a path, undoes that
 * escape, and makes a file name of bounded length from any text. NameForText escapes the text;
 * when the result is too long, it cuts it and adds part of the SHA-256 digest that Sha256Hex
 * computes by padding the input and feeding 64-byte blocks to Sha256Block.
 */
#include "platform/process/KeptText.h"

#include <array>
#include <cstdint>

namespace platform::process {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

bool IsPlainTextByte(char c, bool first)
{
    // first is true while nothing has been written yet, so only a leading '.' is escaped: ".."
    // gives "%2E.", never a name made of dots alone.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '@' || (c == '.' && !first);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Lower-case digits are read too, although EscapeText writes upper case; -1 marks any other
    // byte.
    return -1;
}

constexpr std::array<std::uint32_t, 64> kSha256Rounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Every call passes between 2 and 25 bits, so neither shift reaches 32.
std::uint32_t RotateRight(std::uint32_t value, int bits) { return value >> bits | value << (32 - bits); }

void Sha256Block(std::array<std::uint32_t, 8>& state, const unsigned char* block)
{
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = state;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = RotateRight(v[4], 6) ^ RotateRight(v[4], 11) ^ RotateRight(v[4], 25);
        const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t t1 = v[7] + s1 + choice + kSha256Rounds[i] + w[i];
        const std::uint32_t s0 = RotateRight(v[0], 2) ^ RotateRight(v[0], 13) ^ RotateRight(v[0], 22);
        const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const std::uint32_t t2 = s0 + majority;
        // The eight working words move down one place each round, with t1 + t2 entering first and
        // t1 added into the fifth.
        v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) state[i] += v[i];
}

}  // namespace

std::string EscapeText(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (IsPlainTextByte(c, escaped.empty())) {
            escaped += c;
            continue;
        }
        // The byte's own value, whatever the sign of char.
        const auto byte = static_cast<unsigned char>(c);
        escaped += '%';
        // The high nibble comes first: byte 0xE9 gives "%E9" and '/' gives "%2F".
        escaped += kUpperHex[byte >> 4];
        escaped += kUpperHex[byte & 0x0F];
    }
    return escaped;
}

std::optional<std::string> UnescapeText(std::string_view escaped)
{
    std::string text;
    text.reserve(escaped.size());
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        const auto byte = static_cast<unsigned char>(escaped[at]);
        if (byte < 0x20 || byte == 0x7F) return std::nullopt;
        if (byte != '%') {
            text += escaped[at];
            continue;
        }
        // The '%' and two more bytes must remain: "a%2" ends too soon and gives nothing. Then at
        // += 2, together with the loop's ++, steps past all three bytes.
        if (escaped.size() - at < 3) return std::nullopt;
        const int high = HexDigitValue(escaped[at + 1]);
        const int low = HexDigitValue(escaped[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "a%2fb" gives "a/b"; any byte value from 0x00 to 0xFF comes back, including control
        // bytes that the escaped form itself may not hold.
        text += static_cast<char>(high << 4 | low);
        at += 2;
    }
    return text;
}

std::string NameForText(std::string_view text)
{
    std::string name = EscapeText(text);
    if (name.size() <= kLongestTextName) return name;
    constexpr std::size_t kDigestDigits = 32;
    // With the 143-byte limit and 32 digest digits, keep is 110, which leaves 110 + '~' + 32 = 143
    // bytes.
    std::size_t keep = kLongestTextName - 1 - kDigestDigits;
    // Never half an escape: a '%' among the last two bytes kept goes with its digits.
    if (name[keep - 1] == '%') keep -= 1;
    else if (name[keep - 2] == '%') keep -= 2;
    // When name[109] is '%' the cut is at 109, and when name[108] is '%' it is at 108, so a
    // partial escape is dropped whole and the name is 141 to 143 bytes.
    name.resize(keep);
    name += '~';
    // The digest covers the whole original text, not only the part that was cut away.
    name += Sha256Hex(text).substr(0, kDigestDigits);
    return name;
}

std::string Sha256Hex(std::string_view bytes)
{
    std::array<std::uint32_t, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::size_t at = 0;
    // Whole 64-byte blocks are taken straight from the input, leaving 0 to 63 bytes for the tail.
    for (; bytes.size() - at >= 64; at += 64) Sha256Block(state, reinterpret_cast<const unsigned char*>(bytes.data() + at));
    // The last bytes, the 0x80 mark and the length in bits, in one or two blocks.
    std::array<unsigned char, 128> tail{};
    const std::size_t left = bytes.size() - at;
    for (std::size_t i = 0; i < left; ++i) tail[i] = static_cast<unsigned char>(bytes[at + i]);
    tail[left] = 0x80;
    // The length needs the last 8 bytes of a block: with 55 bytes left, 0x80 goes at 55 and one
    // block is enough; with 56 left, a second block is needed and the length goes at 120 to 127.
    const std::size_t tailSize = left < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // The bit count is stored big-endian, with its lowest byte in the block's last place.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t block = 0; block < tailSize; block += 64) Sha256Block(state, tail.data() + block);
    std::string hex;
    constexpr char kLowerHex[] = "0123456789abcdef";
    for (const std::uint32_t word : state)
        for (int shift = 28; shift >= 0; shift -= 4) hex += kLowerHex[(word >> shift) & 0x0F];
    return hex;
}

}  // namespace platform::process
