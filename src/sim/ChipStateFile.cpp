/*
 * Converts a ChipState to and from the little-endian layout the header describes. Encoding appends
 * each field with Put and ends with Crc32 over every byte before it. Decoding checks size, magic
 * and checksum first, then walks the body with a Reader whose failure latches. It also refuses
 * what encoding never writes: another version, addresses that are not strictly ascending, or bytes
 * left over.
 */
#include "sim/ChipStateFile.h"

namespace sim {

namespace {

constexpr std::string_view kMagic = "TWCS";

// Appends value least significant byte first: Put(out, 0x1234, 2) appends 0x34 then 0x12.
void Put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Reads the file front to back; any read past the end fails it for good.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool Get(std::uint64_t& value, int bytes)
    {
        // The check subtracts instead of adding, so it cannot overflow; once m_ok is false, every
        // later Get and Text fails too.
        if (!m_ok || m_bytes.size() - m_at < static_cast<std::size_t>(bytes)) return m_ok = false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at++])) << (8 * i);
        return true;
    }
    bool Text(std::string& text)
    {
        std::uint64_t length = 0;
        if (!Get(length, 2) || m_bytes.size() - m_at < length) return m_ok = false;
        text.assign(m_bytes.substr(m_at, length));
        m_at += length;
        return true;
    }
    std::size_t Left() const { return m_bytes.size() - m_at; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

}  // namespace

std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only for a set bit, with no branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::optional<std::string> EncodeChipState(const ChipState& state)
{
    // Every count is checked before anything is appended, so a state that cannot be stored yields
    // nothing rather than a truncated file.
    if (state.build.size() > kChipStateMaxText || state.chips.size() > 0xFFFF) return std::nullopt;
    for (const ChipStateSection& chip : state.chips)
        if (chip.key.size() > kChipStateMaxText || chip.registers.size() > 0xFFFFFFFFu) return std::nullopt;
    std::string out(kMagic);
    Put(out, kChipStateVersion, 2);
    Put(out, state.build.size(), 2);
    out += state.build;
    Put(out, state.chips.size(), 2);
    for (const ChipStateSection& chip : state.chips) {
        Put(out, chip.key.size(), 2);
        out += chip.key;
        Put(out, chip.registers.size(), 4);
        for (const KeptRegisters::Register& reg : chip.registers) {
            Put(out, reg.address, 4);
            Put(out, reg.value, 8);
        }
    }
    Put(out, Crc32(out), 4);
    return out;
}

std::optional<ChipState> DecodeChipState(std::string_view bytes)
{
    // Anything shorter than magic plus checksum cannot be a file, and the size cap is checked
    // before the CRC runs.
    if (bytes.size() > kChipStateMaxBytes || bytes.size() < kMagic.size() + 4 ||
        bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    // The last four bytes hold the stored CRC; body starts at byte zero, so the magic is covered
    // too.
    Reader crc(bytes.substr(body.size()));
    std::uint64_t stored = 0;
    if (!crc.Get(stored, 4) || stored != Crc32(body)) return std::nullopt;

    Reader in(body.substr(kMagic.size()));
    ChipState state;
    std::uint64_t version = 0;
    std::uint64_t chips = 0;
    if (!in.Get(version, 2) || version != kChipStateVersion || !in.Text(state.build) || !in.Get(chips, 2))
        return std::nullopt;
    for (std::uint64_t c = 0; c < chips; ++c) {
        ChipStateSection chip;
        std::uint64_t count = 0;
        // Each register takes 12 bytes, so a count the remaining bytes cannot hold is refused
        // before any loop: with 100 bytes left, at most 8.
        if (!in.Text(chip.key) || !in.Get(count, 4) || count > in.Left() / 12) return std::nullopt;
        for (std::uint64_t r = 0; r < count; ++r) {
            std::uint64_t address = 0;
            KeptRegisters::Register reg;
            if (!in.Get(address, 4) || !in.Get(reg.value, 8)) return std::nullopt;
            reg.address = static_cast<std::uint32_t>(address);
            if (!chip.registers.empty() && reg.address <= chip.registers.back().address) return std::nullopt;
            chip.registers.push_back(reg);
        }
        state.chips.push_back(std::move(chip));
    }
    // Trailing bytes after the last chip make the file invalid even when its CRC matches.
    if (in.Left() != 0) return std::nullopt;
    return state;
}

}  // namespace sim
