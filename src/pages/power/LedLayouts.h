#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The board layouts of the LED page: which switch rows, picture buttons and
// lamps a board shows and where, its expansion-slot pictures and its
// back-panel connectors. Positions are pixels of the page's client area.
namespace led_layout {

// Controls of the LED page's template.
enum : int {
    IDC_TITLE = 1099,
    // Switch rows: caption label, switch.
    IDC_ALL_LABEL = 1232, IDC_ALL = 1015,
    IDC_CPU_LABEL = 1227, IDC_CPU = 3010,
    IDC_VTT_LABEL = 1228, IDC_VTT = 3012,
    IDC_DDR_LABEL = 1229, IDC_DDR = 1019,
    IDC_PCH_LABEL = 1233, IDC_PCH = 1035,
    IDC_SLOT_LABEL = 1230, IDC_SLOT = 3013,
    IDC_HD_LABEL = 1234, IDC_HD = 1025,
    IDC_QUICKPAD_LABEL = 1231, IDC_QUICKPAD = 3014,
    IDC_AUDIO_LABEL = 1235, IDC_AUDIO = 1040,
    // Picture buttons over the drawing.
    IDC_CPU_BUTTON = 1012, IDC_VTT_BUTTON = 1022, IDC_DDR_BUTTON = 1016,
    IDC_PCH_BUTTON = 1023, IDC_SLOT_BUTTON = 1013, IDC_HD_BUTTON = 1027,
    IDC_QUICKPAD_BUTTON = 1024,
    // Lamps and pictures.
    IDC_DDR_LAMP1 = 1119, IDC_DDR_LAMP2 = 1123,
    IDC_VTT_LAMP1 = 1124, IDC_VTT_LAMP2 = 1125,
    IDC_PCH_LAMP1 = 1120, IDC_PCH_LAMP2 = 1128,
    IDC_SLOT_LAMP = 1126, IDC_HD_LAMP = 1130, IDC_PHASE_DIGIT = 1127,
    IDC_WISP_PICTURE = 1134, IDC_CHIP_LABEL = 1276,
    IDC_SAVE = 1026, IDC_LOAD = 3000,
};

// CPU phase lamps 1 to 8, in order.
inline constexpr int kPhaseLamps[8] = {1129, 1131, 1132, 1133, 1136, 1137, 1139, 1140};
// Chip markers k = 0 to 9.
inline constexpr int kChipChecks[10] = {1029, 1030, 1031, 1032, 1033, 1034, 1036, 1037, 1038, 1039};
// Expansion-slot pictures, left to right, and back-panel port pictures in packing order.
inline constexpr int kSlotPictures[7] = {1265, 1266, 1267, 1268, 1269, 1270, 1271};
inline constexpr int kPortPictures[7] = {1288, 1289, 1290, 1291, 1293, 1294, 1295};

// The seven switch rows (label, switch) in the order of the page and its file.
struct SwitchRow {
    int label;
    int sw;
};
inline constexpr SwitchRow kRows[7] = {{IDC_ALL_LABEL, IDC_ALL}, {IDC_CPU_LABEL, IDC_CPU}, {IDC_VTT_LABEL, IDC_VTT},
                                       {IDC_DDR_LABEL, IDC_DDR}, {IDC_PCH_LABEL, IDC_PCH}, {IDC_SLOT_LABEL, IDC_SLOT},
                                       {IDC_HD_LABEL, IDC_HD}};
inline constexpr int kPictureButtons[6] = {IDC_CPU_BUTTON, IDC_VTT_BUTTON, IDC_DDR_BUTTON,
                                           IDC_PCH_BUTTON, IDC_SLOT_BUTTON, IDC_HD_BUTTON};
// The nine lamps of the drawing (the phase digit counts as one).
inline constexpr int kLamps[9] = {IDC_DDR_LAMP1, IDC_DDR_LAMP2, IDC_VTT_LAMP1, IDC_VTT_LAMP2, IDC_PCH_LAMP1,
                                  IDC_PCH_LAMP2, IDC_SLOT_LAMP, IDC_HD_LAMP, IDC_PHASE_DIGIT};

struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};
struct Move {
    int id;
    Rect rect;
    bool operator==(const Move&) const = default;
};
struct Caption {
    int id;
    std::string text;
    bool operator==(const Caption&) const = default;
};

// What ArrangeSwitches does on one board.
struct SwitchLayout {
    bool full = true;               // the template unchanged, chip checks shown
    std::vector<int> rows;          // switch ids of the rows shown (not full)
    std::vector<int> buttons;       // picture buttons shown
    std::vector<int> lamps;         // lamps shown
    int phaseLamps = 0;             // the first n CPU phase lamps shown
    bool buttonsDisabled = false;   // the buttons shown are disabled
    bool hideWispPicture = false;
    std::vector<Move> moves;        // including the phase lamps' moves
    std::vector<Caption> captions;
};
SwitchLayout SwitchLayoutFor(int boardId, int version);

// Slot picture kinds, as indexes of the page's slot picture list; kNoSlot hides the slot.
enum SlotKind : int { kPci = 0, kPcieLong = 1, kPcieShort = 2, kPcieVga = 3, kNoSlot = -1 };
// Port kinds, as indexes of the page's port picture list.
enum PortKind : int {
    kPortRJ45 = 0, kPortFiber = 1, kPortUSBHub = 2, kPortKeyMos = 3, kPortAudio = 4,
    kPortUSB = 5, kPortUSBSATA = 6, kPortMS = 7, kPortDSub = 8,
};
// The fixed picture size of a port kind (pixels).
struct Size {
    int width, height;
};
Size PortSize(int kind);

// What ArrangeBoardPictures does on one board.
struct PictureLayout {
    bool keepTemplateSlots = false;  // slots keep the template's bitmaps
    std::vector<int> slotKinds;      // seven slot kinds (empty when kept)
    std::vector<int> ports;          // port kinds, right to left
    bool chipLabel = false;
    std::string slotCaption;         // a new caption of the Slot row, or empty
};
PictureLayout PictureLayoutFor(int boardId, int version);

// The port pictures packed right to left from x = 580 at y = 40, each at its
// kind's size, one move per port in the order of kPortPictures.
std::vector<Move> PackPorts(const std::vector<int>& ports);

// Which boards read the board version for their layouts.
bool SwitchLayoutNeedsVersion(int boardId);
bool PictureLayoutNeedsVersion(int boardId);

// Whether id is one of ids (board ids, control ids).
bool OneOf(int id, std::initializer_list<int> ids);

}  // namespace led_layout
