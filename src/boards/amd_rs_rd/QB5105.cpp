/*
 * Describes board 5105. Spec5105 starts from the SB710 metered spec, builds item 0 around the
 * CPU's VID and item 1 from the north-bridge VID, and splits register 1 of SMBus device 0x50
 * between items 3 and 4 through NibbleItem.
 */
#include "boards/amd_rs_rd/QB5105.h"

#include "boards/amd/AmdTables.h"
#include "boards/amd_rs_rd/RsRdTables.h"

namespace amd {

namespace {

constexpr int kVid10Base = 145400;  // the VID-10 list is laid out around 1.454 V

void BuildQb5105Vcore(AmdBoard& board, OptionList& list)
{
    const int vid = board.CpuVid();
    const int v = VidBase(vid);
    // An engineering sample gets only code 0x00, 3000 below its VID base. VID 10 centres on the
    // fixed 145400 instead of VidBase.
    if (board.IsEngineeringSampleCpu())
        list.Add(0x00, v - 3000);
    else
        amd_rs_rd::AddVcoreAround(list, vid == 10 ? kVid10Base : v);
}

ItemSpec NibbleItem(Wire half, std::function<void(AmdBoard&, OptionList&)> build)
{
    // The SMBus address and register are set first, then the wire is replaced so the item reaches
    // one half of the byte.
    ItemSpec spec = SmbusItem(0x50, 0x01, std::move(build));
    spec.wire = half;
    return spec;
}

amd_rs_rd::RsRdSpec Spec5105()
{
    amd_rs_rd::RsRdSpec rs = amd_rs_rd::Sb710MeterSpec();
    AmdSpec& spec = rs.amd;
    spec.texts = {{0, "AMD"},          {2, "RS880G"},        {3, "AMD"},        {4, "SB710"},     {5, "Fintek"},
                  {6, "F71882FG"},     {8, "Base Clock"},    {9, "CPU VCore"},  {11, "SB voltage"}, {12, "NB voltage"},
                  {13, "DRAM Voltage"}, {21, "CPU Fan"},     {22, "System Fan1"}, {26, "CPU"},      {31, "1"},
                  {32, "1"},           {34, "CPU"},          {35, "System"}};

    spec.items[0] = SmbusItem(0x60, 0x02, BuildQb5105Vcore);
    // Item 1 from the north-bridge VID: codes 0x41-0x5F by 2.5 mV.
    spec.items[1] = SmbusItem(0x60, 0x01, [](AmdBoard& board, OptionList& list) {
        const int base = VidBase(board.NorthBridgeVid());
        // There are 31 codes, and 0x5F lands 7500 above the base.
        AddCodeRun(list, 0x41, 0x5F, 1, [base](int code) { return base + 250 * (code - 0x41); });
    });
    spec.items[1].readMap = {{0x40, 0x00}};
    spec.items[1].minusOneFallback = true;
    // Items 3 and 4 share register 1 of 0x50: item 3 the low half, item 4 the high half.
    spec.items[3] = NibbleItem(Wire::LowNibble, [](AmdBoard&, OptionList& list) {
        // Twelve codes run from 110900 to 136200.
        AddCodeRun(list, 0x00, 0x0B, 1, [](int code) { return 110900 + 2300 * code; });
    });
    spec.items[4] = NibbleItem(Wire::HighNibble, [](AmdBoard&, OptionList& list) {
        AddCodeRun(list, 0x00, 0x0B, 1, [](int code) { return 180000 + 5000 * code; });
        // Codes 0x00-0x0B run from 180000 to 235000, then 0x0C jumps to 240000.
        list.Add(0x0C, 240000);
    });
    spec.items[4].defaultCode = 0x20;

    spec.windows = {{{5}, 4, {}, 210000}, {{6, 16}, 7, 72000, 90000}, {{7, 17}, 8, 150000, 186001}};
    spec.biosValues = {{238, 0, 0x40, true}};
    spec.wispSwitch = true;

    rs.boardVersion = 0;
    return rs;
}

}  // namespace

}  // namespace amd

QB5105::QB5105(HardwareIo* pHardwareIo) : RsRdBoard(pHardwareIo, amd::Spec5105())
{
    Construct(board::BoardClassOf("QB5105"), [this] { BuildItem8Options(); });
}
