/*
 * Picks, by board id and for a few boards by its version, which switch rows, picture buttons and
 * lamps the page shows and where they move, and which slots and back-panel ports the board picture
 * carries. SwitchLayoutFor and PictureLayoutFor build these through the local helpers Rows and
 * Pictures. PackPorts then turns a picture's port list into positions. The two NeedsVersion checks
 * tell a caller when the version matters to the matching layout.
 */
#include "pages/power/LedLayouts.h"

#include <algorithm>
#include <initializer_list>

namespace led_layout {

// A linear search of the small id list; an empty list gives false.
bool OneOf(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

namespace {

// A layout with one row and its picture button moved; no lamps.
SwitchLayout Rows(std::vector<int> rows, std::vector<int> buttons, std::vector<int> lamps, int phaseLamps,
                  std::vector<Move> moves = {})
{
    SwitchLayout layout;
    // Every layout built through this helper clears full; the ones returned as {} keep the
    // struct's own default.
    layout.full = false;
    layout.rows = std::move(rows);
    layout.buttons = std::move(buttons);
    layout.lamps = std::move(lamps);
    layout.phaseLamps = phaseLamps;
    layout.moves = std::move(moves);
    return layout;
}

Move CpuButtonAt(int x, int y) { return {IDC_CPU_BUTTON, {x, y, 100, 23}}; }

// Phase lamp k (k = 0..7) to (x, y0 + dy * k, width, height).
void MovePhaseLamps(SwitchLayout& layout, int x, int y0, int dy, int width, int height)
{
    // With the values used for board 51293 (565, 260, 15), lamp 0 sits at y 260 and lamp 7 at 365.
    // With board 5104's negative step (230, -15) the lamps stack upward, and lamp 7 ends at y 125.
    for (int k = 0; k < 8; ++k) layout.moves.push_back({kPhaseLamps[k], {x, y0 + dy * k, width, height}});
}

}  // namespace

// Only board 5133 gets a different switch layout per version, so it is the only id whose version
// this check asks for.
bool SwitchLayoutNeedsVersion(int boardId) { return boardId == 5133; }

// These are the ids whose picture layout branches on the version.
bool PictureLayoutNeedsVersion(int boardId) { return OneOf(boardId, {5104, 5122, 51222, 5124, 5133}); }

SwitchLayout SwitchLayoutFor(int id, int version)
{
    // The CPU-only boards are grouped by where the CPU button goes (y 250 or 230) and by how many
    // phase lamps they show (4, or 6 for the third group).
    if (OneOf(id, {5105, 5106, 5119, 5120, 5122, 5124, 51197, 51201, 51222}))
        return Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {}, 4, {CpuButtonAt(480, 250)});
    if (OneOf(id, {5115, 5118, 5125, 5126, 5127, 5128, 5135}))
        return Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {}, 4, {CpuButtonAt(480, 230)});
    if (OneOf(id, {5112, 5116})) return Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {}, 6, {CpuButtonAt(480, 230)});
    switch (id) {
    case 5114:
        // Board 5114 shows the all row with no picture button to move, both VTT lamps and eight
        // phase lamps.
        return Rows({IDC_ALL}, {}, {IDC_VTT_LAMP1, IDC_VTT_LAMP2}, 8);
    case 5129:
        return Rows({IDC_CPU, IDC_DDR}, {IDC_CPU_BUTTON, IDC_DDR_BUTTON}, {IDC_DDR_LAMP1, IDC_DDR_LAMP2, IDC_PHASE_DIGIT},
                    4, {CpuButtonAt(480, 250)});
    case 5132: {
        // One phase lamp only, moved with the CPU button. This is the only layout here that hides
        // the wisp picture.
        SwitchLayout layout = Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {}, 1, {CpuButtonAt(480, 250), {kPhaseLamps[0], {566, 90, 100, 23}}});
        layout.hideWispPicture = true;
        return layout;
    }
    case 5133:
        // Version 1 adds the slot row, captioned "HDD", and moves its lamp. Version 2 is CPU only.
        // Any other version of 5133 gets an empty layout.
        if (version == 1) {
            SwitchLayout layout = Rows({IDC_CPU, IDC_SLOT}, {IDC_CPU_BUTTON}, {IDC_SLOT_LAMP}, 8,
                                       {CpuButtonAt(480, 250), {IDC_SLOT_LAMP, {300, 330, 15, 13}}});
            layout.captions = {{IDC_CPU_LABEL, "CPU/CPU-NB Phase"}, {IDC_SLOT_LABEL, "HDD"}};
            return layout;
        }
        if (version == 2) return Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {}, 8, {CpuButtonAt(480, 250)});
        return {};
    case 5136: {
        SwitchLayout layout = Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {IDC_PHASE_DIGIT}, 8, {CpuButtonAt(480, 250)});
        layout.captions = {{IDC_CPU_LABEL, "All"}};
        return layout;
    }
    case 51293: {
        SwitchLayout layout = Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {IDC_PHASE_DIGIT}, 8, {CpuButtonAt(465, 250)});
        MovePhaseLamps(layout, 565, 260, 15, 15, 15);
        return layout;
    }
    case 5104: {
        SwitchLayout layout = Rows({IDC_CPU}, {IDC_CPU_BUTTON}, {}, 8, {CpuButtonAt(480, 250)});
        MovePhaseLamps(layout, 556, 230, -15, 100, 23);
        return layout;
    }
    case 5134: {
        SwitchLayout layout = Rows({IDC_ALL}, {IDC_CPU_BUTTON, IDC_DDR_BUTTON, IDC_PCH_BUTTON, IDC_VTT_BUTTON},
                                   {IDC_DDR_LAMP1, IDC_DDR_LAMP2, IDC_VTT_LAMP1, IDC_VTT_LAMP2, IDC_PCH_LAMP1, IDC_PCH_LAMP2},
                                   8,
                                   {CpuButtonAt(480, 250),
                                    {IDC_PCH_BUTTON, {250, 300, 100, 23}},
                                    {IDC_VTT_BUTTON, {250, 60, 100, 23}},
                                    {IDC_DDR_LAMP1, {465, 363, 15, 15}},
                                    {IDC_DDR_LAMP2, {450, 363, 15, 15}},
                                    {IDC_VTT_LAMP1, {350, 65, 15, 15}},
                                    {IDC_VTT_LAMP2, {365, 65, 15, 15}},
                                    {IDC_PCH_LAMP1, {280, 330, 15, 15}},
                                    {IDC_PCH_LAMP2, {280, 345, 15, 15}}});
        // Board 5134 shows all four buttons, then places its lamps in a column from y 120. It
        // disables the buttons and relabels the all row "All".
        MovePhaseLamps(layout, 560, 120, 15, 15, 15);
        layout.buttonsDisabled = true;
        layout.captions = {{IDC_ALL_LABEL, "All"}};
        return layout;
    }
    default:
        return {};
    }
}

// Sizes are width then height in pixels. An unknown kind gives 0 x 0, which PackPorts places with
// no width, so it does not push later ports left.
Size PortSize(int kind)
{
    switch (kind) {
    case kPortKeyMos: return {20, 29};
    case kPortFiber: return {12, 20};
    case kPortUSB: return {29, 20};
    case kPortUSBSATA: return {20, 32};
    case kPortRJ45: return {27, 40};
    case kPortAudio: return {37, 36};
    case kPortDSub: return {41, 41};
    case kPortMS: return {24, 16};
    case kPortUSBHub: return {29, 20};
    default: return {0, 0};
    }
}

namespace {

// Slots from their letters: P pci, L long, S short, V graphics, - none.
std::vector<int> Slots(const char* letters)
{
    std::vector<int> kinds;
    // Each character gives exactly one slot, so the string's length is the slot count. '-' and any
    // unlisted letter become kNoSlot; for example, "PPVS---" yields seven kinds, the last three
    // empty.
    for (const char* c = letters; *c; ++c) {
        switch (*c) {
        case 'P': kinds.push_back(kPci); break;
        case 'L': kinds.push_back(kPcieLong); break;
        case 'S': kinds.push_back(kPcieShort); break;
        case 'V': kinds.push_back(kPcieVga); break;
        default: kinds.push_back(kNoSlot); break;
        }
    }
    return kinds;
}

PictureLayout Pictures(const char* letters, std::vector<int> ports)
{
    PictureLayout layout;
    layout.slotKinds = Slots(letters);
    layout.ports = std::move(ports);
    return layout;
}

// Short names for the port kinds keep each board's port list on one line.
constexpr int KM = kPortKeyMos, FI = kPortFiber, US = kPortUSB, UA = kPortUSBSATA, RJ = kPortRJ45, AU = kPortAudio,
              DS = kPortDSub, MS = kPortMS;

}  // namespace

PictureLayout PictureLayoutFor(int id, int version)
{
    // Boards 5109 and 5111 share a picture and slot caption; only 5109 gets the chip label.
    if (id == 5109 || id == 5111) {
        PictureLayout layout = Pictures("VPVPSVS", {KM, US, MS, US, UA, RJ, RJ});
        layout.chipLabel = id == 5109;
        layout.slotCaption = "Slot/Audio card";
        return layout;
    }
    if (OneOf(id, {5105, 5120, 51201})) return Pictures("PPVS---", {KM, DS, US, US, RJ, AU});
    if (OneOf(id, {5119, 51197})) return Pictures("PSV----", {KM, DS, DS, US, RJ, AU});
    if (id == 5122 || id == 51222) {
        // Version 5 of these boards keeps the same slots but has a different port list, with a
        // fiber port in the second place.
        if (version == 5) return Pictures("PVPPVS-", {KM, FI, US, US, RJ, US, AU});
        return Pictures("PVPPVS-", {KM, DS, US, US, US, RJ, AU});
    }
    switch (id) {
    case 5104:
        if (version == 5) return Pictures("VPVSSVS", {KM, FI, UA, UA, RJ, AU});
        return Pictures("PVPVSVS", {KM, FI, UA, UA, RJ, AU});
    case 5106: return Pictures("PPSSSV-", {KM, DS, UA, UA, RJ, AU});
    case 5112: return Pictures("PPVLSVS", {KM, FI, KM, US, RJ, RJ, AU});
    case 5114: return Pictures("SSVPPV-", {KM, FI, KM, US, RJ, RJ, AU});
    case 5115: return Pictures("PPPSSVS", {KM, US, US, US, US, RJ, AU});
    case 5135: return Pictures("PPPVSSV", {KM, US, US, US, US, RJ, AU});
    case 5116: return Pictures("VSSV---", {KM, DS, US, US, RJ, AU});
    case 5117: return Pictures("PVSV---", {KM, US, US, US, US, RJ, AU});
    case 5118: return Pictures("PPVSSVS", {KM, US, UA, UA, US, RJ, AU});
    case 5124:
        if (version == 5) return Pictures("PSVS---", {KM, DS, DS, US, RJ, AU});
        return Pictures("PSVS---", {KM, DS, US, US, RJ, AU});
    case 5125: return Pictures("PVSV---", {KM, US, RJ, US, DS, AU});
    case 5126: return Pictures("PSSV---", {KM, UA, US, DS, RJ, AU});
    case 5127: return Pictures("PPVSSV-", {KM, UA, RJ, US, DS, AU});
    case 5128: return Pictures("PPPVSSV", {KM, UA, US, DS, RJ, AU});
    case 5129: return Pictures("VPVVVSV", {KM, FI, US, US, RJ, RJ, AU});
    case 5132: return Pictures("PPSV---", {KM, US, RJ, UA, DS, AU});
    case 5133:
        if (version == 1) return Pictures("PVSSVS-", {KM, FI, US, US, RJ, US, AU});
        if (version == 2) return Pictures("PVSSV--", {KM, FI, US, US, RJ, US, AU});
        {
            PictureLayout layout;
            // An unrecognised version of 5133 keeps the template's slots and lists no ports.
            layout.keepTemplateSlots = true;
            return layout;
        }
    case 5134: return Pictures("VVVVVVS", {KM, FI, RJ, US, RJ, RJ});
    case 5136: return Pictures("PPVSSV-", {KM, FI, US, UA, RJ, RJ, AU});
    case 51293: return Pictures("PVSSVSS", {KM, FI, US, US, RJ, US, AU});
    // Any id not named above gets this picture.
    default: return Pictures("VPVPSVS", {KM, FI, KM, US, RJ, RJ, AU});
    }
}

std::vector<Move> PackPorts(const std::vector<int>& ports)
{
    std::vector<Move> moves;
    // Ports are packed leftward from x 580, all at y 40. For {KM, US}, the 20-wide key/mouse port
    // lands at x 560 and the 29-wide USB port at x 531. Ports beyond the number of port pictures
    // are ignored.
    int right = 580;
    for (std::size_t k = 0; k < ports.size() && k < std::size(kPortPictures); ++k) {
        const Size size = PortSize(ports[k]);
        right -= size.width;
        moves.push_back({kPortPictures[k], {right, 40, size.width, size.height}});
    }
    return moves;
}

}  // namespace led_layout
