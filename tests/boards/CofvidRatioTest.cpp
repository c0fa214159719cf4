#include <gtest/gtest.h>

#include <cstdint>

#include "boards/amd/AmdFixture.h"
#include "boards/amd_rs_rd/RsRdFixture.h"
#include "boards/nvidia/NvidiaFixture.h"

// The CPU ratio that the AMD-processor boards of every family read from the
// COFVID status MSR 0xC0010071: (FID + 16) / 2^DID / 2, with FID in bits 0-5
// and DID in bits 6-8; the VIDs above them take no part.
namespace {

constexpr std::uint32_t kCofvidStatus = 0xC0010071;

struct RatioCase {
    std::uint32_t cofvid;
    float ratio;
};

const RatioCase kRatios[] = {
    {0x0000000E, 15.0f},        // FID 14
    {0x0000003F, 39.5f},        // FID 63, all six bits
    {0x00000020, 24.0f},        // FID bit 5 alone
    {0x0000004E, 7.5f},         // DID 1
    {0x0000008E, 3.75f},        // DID 2
    {0x0000010E, 0.9375f},      // DID 4
    {0x000001CE, 0.1171875f},   // DID 7
    {0xFFFFFE0E, 15.0f},        // every bit above the DID set
};

template <typename Machine>
void ExpectRatios(Machine& m, const char* boardClass)
{
    for (const RatioCase& c : kRatios) {
        m.Machine().SetMsr(kCofvidStatus, c.cofvid, false);
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), c.ratio) << boardClass << " COFVID " << std::hex << c.cofvid;
    }
}

}  // namespace

TEST(CofvidRatio, EveryFamilyReadsFidAndDid)
{
    {
        amd_test::AmdMachine m("QB5107");
        ExpectRatios(m, "QB5107");
    }
    {
        rsrd_test::RsRdMachine m("QB5101");
        ExpectRatios(m, "QB5101");
    }
    {
        nv_test::NvMachine m("QB5123");
        ExpectRatios(m, "QB5123");
    }
}
