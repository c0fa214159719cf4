/*
 * Gathers machine facts from two sources: text properties from the WMI management service and
 * CPUID registers. The constructor connects first, then caches the CPUID signature, and only then
 * matches the CPU table row, because MatchCpuRow reads the cached signature directly. Every WMI
 * getter goes through QueryWmiProperty into the shared m_strResult, which GetCpuBrandString also
 * overwrites, so each getter returns a copy taken right after its own call. GetCpuInfoItem serves
 * items of the matched row and computes some of them for the Zambezi row from CPUID instead of
 * using stored text.
 */
#include "board/SystemInfo.h"

#include <cstdio>

#include "board/CpuTable.h"
#include "platform/cpuid/Cpuid.h"

namespace {

std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The brand bytes are ANSI text: bytes above 0x7F become their Latin-1 characters.
std::string AnsiToUtf8(const char* bytes)
{
    std::string text;
    for (const char* p = bytes; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            // Two-byte UTF-8 for U+0080..U+00FF: e.g. byte 0xAE becomes 0xC2 (0xC0 | 0xAE >> 6)
            // then 0xAE (0x80 | 0xAE & 0x3F).
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace

SystemInfo::SystemInfo()
{
    ConnectWmi();
    GetCpuSignature();
    // Must follow GetCpuSignature: MatchCpuRow passes m_strSignature as is, and it would still be
    // empty otherwise.
    m_nCpuRow = MatchCpuRow();
}

SystemInfo::~SystemInfo() = default;

void SystemInfo::ConnectWmi()
{
    m_pServices = platform::wmi::CurrentWmiProvider().ConnectServer(platform::wmi::kCimv2Namespace);
    // A failed connect leaves m_pServices null, and QueryWmiProperty passes that pointer on
    // unchanged.
    m_hr = m_pServices != nullptr;
}

void SystemInfo::QueryWmiProperty(const std::string& className, const std::string& propertyName)
{
    m_hr = platform::wmi::QueryProperty(m_pServices.get(), className, propertyName, m_strFilter, m_strResult);
    // No connection or no instance: an empty text, never the value of an
    // earlier query (another class's, or the brand string read at construction).
    if (!m_hr) m_strResult.clear();
}

std::string SystemInfo::QueryText(const char* className, const char* propertyName)
{
    QueryWmiProperty(className, propertyName);
    return m_strResult;
}

std::string SystemInfo::GetBaseboardProduct() { return QueryText("Win32_Baseboard", "Product"); }
std::string SystemInfo::GetBaseboardVersion() { return QueryText("Win32_Baseboard", "Version"); }
std::string SystemInfo::GetBiosVersion() { return QueryText("Win32_BIOS", "SMBIOSBIOSVersion"); }
std::string SystemInfo::GetBiosManufacturer() { return QueryText("Win32_BIOS", "Manufacturer"); }
std::string SystemInfo::GetVideoControllerName() { return QueryText("Win32_VideoController", "Name"); }
std::string SystemInfo::GetVideoDriverVersion() { return QueryText("Win32_VideoController", "DriverVersion"); }
std::string SystemInfo::GetVideoMemory() { return QueryText("Win32_VideoController", "AdapterRAM"); }
std::string SystemInfo::GetSoundDeviceName() { return QueryText("Win32_SoundDevice", "Name"); }
std::string SystemInfo::GetNetworkAdapterName() { return QueryText("Win32_NetWorkAdapter", "Name"); }

std::string SystemInfo::GetBiosReleaseDate()
{
    QueryWmiProperty("Win32_BIOS", "ReleaseDate");
    // Longer values keep only their first eight characters; values of eight or fewer, including
    // the empty text after a failed query, pass through unchanged.
    if (m_strResult.size() > 8) m_strResult.resize(8);
    return m_strResult;
}

std::string SystemInfo::GetCpuSignature()
{
    if (m_strSignature.empty()) {
        const platform::cpuid::CpuidRegisters r = platform::cpuid::Cpuid(1);
        char text[20];
        // Sixteen digits plus the terminator fit the 20-byte buffer.
        std::snprintf(text, sizeof text, "%.8X%.8X", r.edx, r.eax);
        m_strSignature = text;
    }
    return m_strSignature;
}

std::string SystemInfo::GetCpuBrandString()
{
    // Zeroed so the 48 brand bytes are always followed by a terminator, even when the processor
    // fills all of them.
    char buffer[260] = {};
    for (std::uint32_t leaf = 0; leaf < 3; ++leaf) {
        const platform::cpuid::CpuidRegisters r = platform::cpuid::Cpuid(0x80000002 + leaf);
        const std::uint32_t words[4] = {r.eax, r.ebx, r.ecx, r.edx};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                buffer[leaf * 16 + static_cast<std::uint32_t>(w) * 4 + static_cast<std::uint32_t>(b)] =
                    static_cast<char>(words[w] >> (8 * b));
    }
    // Overwrites m_strResult, the same buffer the WMI queries fill.
    m_strResult = AnsiToUtf8(buffer);
    return m_strResult;
}

int SystemInfo::MatchCpuRow() { return cpu_table::MatchRow(m_strSignature, GetCpuBrandString()); }

std::string& SystemInfo::GetCpuInfoItem(std::string& out, int nItem, int /*nReserved*/)
{
    out.clear();
    // nItem outside 0..kCpuItems-1, or a row that RowHasEntries rejects, leaves out empty.
    if (nItem < 0 || nItem >= kCpuItems || !cpu_table::RowHasEntries(m_nCpuRow)) return out;
    if (nItem == CPU_ITEM_BRAND)
        out = GetCpuBrandString();
    else if (m_nCpuRow == kCpuRowZambezi && (nItem == CPU_ITEM_MODEL || (nItem >= CPU_ITEM_L1D && nItem <= CPU_ITEM_L2)))
        out = ZambeziItem(nItem);
    else
        out = cpu_table::StoredText(m_nCpuRow, nItem);
    return out;
}

std::string SystemInfo::GetCpuInfoItem(int nItem, int nReserved)
{
    std::string out;
    return GetCpuInfoItem(out, nItem, nReserved);
}

// The FX row names the model from the brand string and sizes the caches from
// the core count and the L2 size.
std::string SystemInfo::ZambeziItem(int nItem)
{
    // Bits 7..0 of ECX in leaf 0x80000008 hold the core count minus one, so a low byte of 7 gives
    // 8 cores.
    const int cores = static_cast<int>(platform::cpuid::Cpuid(0x80000008).ecx & 0xFF) + 1;
    switch (nItem) {
    case CPU_ITEM_MODEL: {
        const std::string brand = GetCpuBrandString();
        if (brand.find("FX") == std::string::npos) return "AMD FX";
        const auto tm = brand.find("(tm)");
        // Keeps the brand up to and including the first "(tm)", or its first three characters if
        // there is none, then strips every remaining "(tm)"; e.g. "AB FX(tm)-1234" becomes "AB
        // FX".
        std::string model = brand.substr(0, tm == std::string::npos ? 3 : tm + 4);
        for (auto at = model.find("(tm)"); at != std::string::npos; at = model.find("(tm)")) model.erase(at, 4);
        return model;
    }
    case CPU_ITEM_L1D:
        return Format("%d x 16 KBytes", cores);
    case CPU_ITEM_L1I:
        // With 8 cores, L1D reads "8 x 16 KBytes" and this branch reads "4 x 64 KBytes".
        return Format("%d x 64 KBytes", cores / 2);
    default: {
        // Bits 31..16 of ECX give the L2 size in KBytes; only 1024 and 2048 are printed as read,
        // and any other size prints as 512. Every item of the L1D..L2 range other than L1D and L1I
        // takes this branch.
        const std::uint32_t l2 = platform::cpuid::Cpuid(0x80000006).ecx >> 16;
        const char* format = l2 == 1024 ? "%d x 1024 KBytes" : l2 == 2048 ? "%d x 2048 KBytes" : "%d x 512 KBytes";
        return Format(format, cores / 2);
    }
    }
}
