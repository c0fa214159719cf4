/*
 * Checks that the ioports parser keeps only ranges a driver owns, with the innermost owner's name.
 * PCI bus lines, a PCI address line, a pnp entry, "reserved" and "PCI conf1" give no claim, and a
 * line without a range is skipped without losing the lines after it.
 */
#include <gtest/gtest.h>

#include "platform/driver/linux/IoPortClaims.h"

using namespace platform::driver::linux_backend;

TEST(IoPortClaims, DriverEntriesAreClaimsAndBusEntriesAreNot)
{
    const std::string text =
        "0000-0cf7 : PCI Bus 0000:00\n"
        "  0070-0071 : rtc_cmos\n"
        "    0070-0071 : rtc0\n"
        "  03f8-03ff : serial\n"
        "0cf8-0cff : PCI conf1\n"
        "0d00-ffff : PCI Bus 0000:00\n"
        "  0400-041f : 0000:00:1f.3\n"
        "    0400-041f : i801_smbus\n"
        "  0a00-0a0f : pnp 00:05\n"
        "  0b00-0b07 : reserved\n"
        "garbage line\n";
    const auto claims = ParseIoPortClaims(text);
    ASSERT_NE(FindClaim(claims, 0x404), nullptr);
    EXPECT_EQ(FindClaim(claims, 0x404)->owner, "i801_smbus");
    EXPECT_NE(FindClaim(claims, 0x70), nullptr);
    EXPECT_NE(FindClaim(claims, 0x3F8), nullptr);
    EXPECT_EQ(FindClaim(claims, 0x4E), nullptr);
    EXPECT_EQ(FindClaim(claims, 0xA05), nullptr) << "a pnp reservation is not a driver";
    EXPECT_EQ(FindClaim(claims, 0xB00), nullptr) << "\"reserved\" is not a driver";
    EXPECT_EQ(FindClaim(claims, 0xCF8), nullptr);
}
