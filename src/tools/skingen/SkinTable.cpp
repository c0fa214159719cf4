/*
 * Builds the list of skin bitmaps in one fixed order. Each Entry holds a relative path, a pixel
 * size, a drawing style, a label and a button state. Two local helpers expand the repeated
 * patterns: one adds a button's four state pictures from a shared prefix, the other adds a menu
 * entry's plain, selected and optional disabled pictures under the menu folder. SkinTable appends
 * everything into a single vector and returns it. Nothing is kept between calls, so each call
 * rebuilds the whole list.
 */
#include "SkinTable.h"

namespace skingen {

namespace {

// Sizes follow the layouts: dialog units times 1.75, pixel rectangles as the
// windows place them.
constexpr int kHeaderW = 168, kHeaderH = 19;   // 96x11 dialog units
// Each size is the dialog-unit size times 1.75, rounded to the nearest pixel. For example, 90 ×
// 1.75 = 157.5 becomes 158, and the header's 11 units give 19.25, which becomes 19.
constexpr int kGroupW = 158;                   // 90x11
constexpr int kItemW = 133, kItemH = 18;       // 76x10
// 17 units × 1.75 = 29.75, rounded to 30. Only the last power-saving menu entry uses this height.
constexpr int kTallItemH = 30;                 // 76x17

// Relative names use backslash separators, matching the names the program asks for. Every path
// built here starts with this prefix except the two one-button badges further down.
const QString kRoot = QStringLiteral("Image\\Default\\");
const QString kMenu = kRoot + QStringLiteral("Menu\\");

// Appends four entries that share size, style and label, in the order Normal, Pressed, Hover,
// Disabled, with the file suffixes _Default, _Down, _Over and _Disable. For example, the minimise
// button's prefix yields "Image\Default\BN_Min\Min_Default.bmp" first.
void FourStates(std::vector<Entry>& table, const QString& prefix, int w, int h, Style style, const QString& label)
{
    table.push_back({prefix + "_Default.bmp", w, h, style, label, State::Normal});
    table.push_back({prefix + "_Down.bmp", w, h, style, label, State::Pressed});
    table.push_back({prefix + "_Over.bmp", w, h, style, label, State::Hover});
    table.push_back({prefix + "_Disable.bmp", w, h, style, label, State::Disabled});
}

// Appends a menu entry's pictures under the menu folder: the plain picture and its "(Select)"
// variant, plus a "(Disable)" variant only when withDisabled is set. The style carries the
// difference, so all of these keep the default Normal state.
void Item(std::vector<Entry>& table, const QString& base, const QString& label, bool withDisabled = false,
          int height = kItemH)
{
    table.push_back({kMenu + base + ".bmp", kItemW, height, Style::MenuItem, label});
    table.push_back({kMenu + base + "(Select).bmp", kItemW, height, Style::MenuItemSelected, label});
    if (withDisabled) table.push_back({kMenu + base + "(Disable).bmp", kItemW, height, Style::MenuItemDisabled, label});
}

}  // namespace

// The result is a plain list in the order the entries are written. Nothing here sorts it or checks
// it for repeated names.
std::vector<Entry> SkinTable()
{
    std::vector<Entry> t;

    // Main window and about box.
    t.push_back({kRoot + "Background.bmp", 796, 581, Style::MainBackground, "Tunewright"});
    t.push_back({kRoot + "Control_About.bmp", 466, 268, Style::AboutBackground, "Tunewright"});

    // Frame buttons.
    FourStates(t, kRoot + "BN_Min\\Min", 21, 22, Style::FrameButton, "min");
    FourStates(t, kRoot + "BN_Exit\\Exit", 21, 22, Style::FrameButton, "exit");
    FourStates(t, kRoot + "BN_Help\\Help", 21, 22, Style::FrameButton, "help");
    FourStates(t, kRoot + "BN_ABout_Exit\\Exit", 28, 25, Style::FrameButton, "exit");
    // The logo goes through the four-state helper with its own style and a 116x36 size.
    FourStates(t, kRoot + "Karvo LOGO\\Karvo", 116, 36, Style::Logo, "KARVO");

    // Accordion menu: headers. A header shows its first picture until clicked and
    // its second after, so each pair is drawn open/closed as its group starts.
    t.push_back({kMenu + "SystemInformation.bmp", kHeaderW, kHeaderH, Style::MenuHeaderOpen, "System Information"});
    // For this group the expanded picture comes before the collapsed one, and the header is 168
    // wide. The other two groups list the collapsed picture first and use the 158 width.
    t.push_back({kMenu + "SystemInformation_N.bmp", kHeaderW, kHeaderH, Style::MenuHeader, "System Information"});
    t.push_back({kMenu + "OverClocking_N.bmp", kGroupW, kHeaderH, Style::MenuHeader, "Overclocking"});
    t.push_back({kMenu + "OverClocking.bmp", kGroupW, kHeaderH, Style::MenuHeaderOpen, "Overclocking"});
    t.push_back({kMenu + "Leafwatt_N.bmp", kGroupW, kHeaderH, Style::MenuHeader, "Power Saving"});
    t.push_back({kMenu + "Leafwatt.bmp", kGroupW, kHeaderH, Style::MenuHeaderOpen, "Power Saving"});

    Item(t, "SystemInfo\\MainBoard", "Mainboard");
    Item(t, "SystemInfo\\CPU", "CPU");
    Item(t, "SystemInfo\\Memory", "Memory");
    // Only these two over-clocking entries get a third, disabled picture, so each adds three
    // entries where the others add two.
    Item(t, "OverClocking\\Basic", "Basic", true);
    Item(t, "OverClocking\\Advanced", "Advanced", true);
    Item(t, "OverClocking\\OC Wisp Lite", "OC Wisp Lite");
    Item(t, "OverClocking\\OCWisp", "OC Wisp");
    Item(t, "OverClocking\\BIOS Profile", "BIOS Profile");
    Item(t, "Leafwatt\\Basic", "Basic");
    Item(t, "Leafwatt\\Advanced", "Advanced");
    Item(t, "Leafwatt\\MainBoard", "Mainboard");
    Item(t, "Leafwatt\\LED", "LED");
    Item(t, "Leafwatt\\MOSFET", "MOSFET");
    // The last power-saving entry passes the 30-pixel height instead of the default 18.
    Item(t, "Leafwatt\\LeafwattWisp", "Power Wisp", false, kTallItemH);
    // A picture at item size with an empty label, drawn in the panel's colour only.
    t.push_back({kMenu + "Leafwatt\\null.bmp", kItemW, kItemH, Style::Blank, {}});

    // Page backgrounds (the page area: 337x231 dialog units) and the push
    // buttons the pages share (76x34 pixels where the pages place them).
    t.push_back({kRoot + "Image.bmp", 590, 404, Style::PageBackground, {}});
    // 590x404 is the 337x231-unit page area times 1.75, with 589.75 and 404.25 rounded.
    t.push_back({kRoot + "Image1.bmp", 590, 404, Style::PageBackground, {}});
    t.push_back({kRoot + "Image3.bmp", 590, 404, Style::PageBackground, {}});
    FourStates(t, kRoot + "BN_Apply\\Apply", 76, 34, Style::PushButton, "Apply");
    FourStates(t, kRoot + "BN_Cancel\\Cancel", 76, 34, Style::PushButton, "Cancel");
    FourStates(t, kRoot + "BN_Load\\Load", 76, 34, Style::PushButton, "Load");
    FourStates(t, kRoot + "BN_Save\\Save", 76, 34, Style::PushButton, "Save");
    // The power-saving mode buttons of the monitor and power-saving pages.
    FourStates(t, kRoot + "Function_BN\\Default", 190, 20, Style::PushButton, "Default");
    FourStates(t, kRoot + "Function_BN\\Optimize", 190, 20, Style::PushButton, "Optimize");
    FourStates(t, kRoot + "Function_BN\\Max Power Saving", 190, 20, Style::PushButton, "Max Power Saving");

    // The narrow arrow button of the information pages (15x14 dialog units), with its own names.
    t.push_back({kRoot + "Narrow\\Narrow_Default.bmp", 26, 25, Style::PushButton, ">", State::Normal});
    t.push_back({kRoot + "Narrow\\Narrow_Click.bmp", 26, 25, Style::PushButton, ">", State::Pressed});
    t.push_back({kRoot + "Narrow\\Narrow_Over.bmp", 26, 25, Style::PushButton, ">", State::Hover});
    t.push_back({kRoot + "Narrow\\Narrow_disable.bmp", 26, 25, Style::PushButton, ">", State::Disabled});

    // The BIOS profile page: profile buttons (61x12 dialog units on its
    // 399x265 template), its section rule and icon.
    FourStates(t, kRoot + "BN_Profile\\Null", 90, 18, Style::PushButton, {});
    t.push_back({kRoot + "Bitmap167.bmp", 560, 10, Style::Separator, {}});
    t.push_back({kRoot + "Bitmap162.bmp", 31, 18, Style::SectionIcon, {}});

    // The one-button over-clocking switch page.
    const QString wisp = kRoot + "OverClocking\\BN_OC Wisp\\";
    // The round switch and its caption picture each have three states; neither has a Disabled
    // picture.
    t.push_back({wisp + "BN_Default.bmp", 45, 45, Style::RoundSwitch, "OC", State::Normal});
    t.push_back({wisp + "BN_down.bmp", 45, 45, Style::RoundSwitch, "OC", State::Pressed});
    t.push_back({wisp + "BN_Over.bmp", 45, 45, Style::RoundSwitch, "OC", State::Hover});
    t.push_back({wisp + "OC Wisp_Default.bmp", 141, 35, Style::RoundSwitch, "OC Wisp", State::Normal});
    t.push_back({wisp + "OC Wisp_Down.bmp", 141, 35, Style::RoundSwitch, "OC Wisp", State::Pressed});
    t.push_back({wisp + "OC Wisp_Over.bmp", 141, 35, Style::RoundSwitch, "OC Wisp", State::Hover});
    const QString disable = kRoot + "OverClocking\\Disable\\";
    // One badge per switch state: the enabled text in the Normal state and the disabled text in
    // the Disabled state.
    t.push_back({disable + "Enable.bmp", 92, 18, Style::StatePicture, "ENABLED", State::Normal});
    t.push_back({disable + "Disable_Mouse On.bmp", 92, 18, Style::StatePicture, "DISABLED", State::Disabled});
    // The three text pictures share one size. Each label holds the text with '\n' between lines:
    // English first, then two Chinese versions built with fromUtf8 so that their non-ASCII
    // characters decode correctly.
    t.push_back({disable + "TEXT_.bmp", 560, 150, Style::TextPicture,
                 "OC Wisp: one button over-clocks processor and memory.\n"
                 "Switch it here or press the button on the board;\n"
                 "the BIOS applies the setting at the next start."});
    t.push_back({disable + "TEXT_Chinese_T.bmp", 560, 150, Style::TextPicture,
                 QString::fromUtf8("OC Wisp：一鍵超頻處理器與記憶體。\n"
                                   "在此切換，或按下主機板上的按鈕；\n"
                                   "BIOS 會在下次開機時套用設定。")});
    t.push_back({disable + "TEXT_Chinese_S.bmp", 560, 150, Style::TextPicture,
                 QString::fromUtf8("OC Wisp：一键超频处理器与内存。\n"
                                   "在此切换，或按下主板上的按钮；\n"
                                   "BIOS 会在下次开机时应用设置。")});
    t.push_back({disable + "CPU+Memory_.bmp", 560, 150, Style::ChipPicture, "idle"});
    t.push_back({disable + "CPU+Memory_Action.bmp", 560, 150, Style::ChipPicture, "action"});
    // The two animations are the only GIF names in the list; every other entry is a BMP.
    t.push_back({disable + "Animation200.gif", 30, 30, Style::Animation, "spin"});
    t.push_back({disable + "Animation202.gif", 30, 30, Style::Animation, "pulse"});
    // The memory-timing pages (8-point template scale: 1.5 x 1.625 pixels a
    // dialog unit): step buttons (12x9), the Auto/Manual switch (49x16) and
    // the slider's channel and thumb (57x9).
    FourStates(t, kRoot + "OverClocking\\Add\\Add", 18, 15, Style::PushButton, "+");
    FourStates(t, kRoot + "OverClocking\\subtract\\subtract", 18, 15, Style::PushButton, "-");
    const QString autoSwitch = kRoot + "OverClocking\\Auto\\";
    // Listed by hand because these files differ in caption as well as state: the Pressed picture
    // carries "Manual" and the other three carry "Auto". 49x16 units give 73.5 and 26, written as
    // 74x26.
    t.push_back({autoSwitch + "BN_Auto(Default).bmp", 74, 26, Style::PushButton, "Auto", State::Normal});
    t.push_back({autoSwitch + "BN_Manual(Down).bmp", 74, 26, Style::PushButton, "Manual", State::Pressed});
    t.push_back({autoSwitch + "BN_Auto(Over).bmp", 74, 26, Style::PushButton, "Auto", State::Hover});
    t.push_back({autoSwitch + "BN_Auto(Disable).bmp", 74, 26, Style::PushButton, "Auto", State::Disabled});
    const QString slider = kRoot + "OverClocking\\Slider\\";
    // The slider's four pictures use the state field to tell them apart: the channel as Disabled
    // and Pressed, the thumb as Normal and Hover. The channel's 57 units × 1.5 = 85.5, written as
    // 86.
    t.push_back({slider + "Channel.bmp", 86, 15, Style::PushButton, {}, State::Disabled});
    t.push_back({slider + "Channel(Active).bmp", 86, 15, Style::PushButton, {}, State::Pressed});
    t.push_back({slider + "Thumb.bmp", 10, 15, Style::PushButton, {}, State::Normal});
    t.push_back({slider + "Thumb(Active).bmp", 10, 15, Style::PushButton, {}, State::Hover});
    // The LED page: the board drawings (the page's 582x448 pixels), the
    // picture buttons over them at their template sizes (the CPU button at the
    // size the layouts move it to), the switches, lamps, digits, slots,
    // back-panel connectors, chip markers and the one-button state pictures.
    const QString led = kRoot + "Leafwatt\\LED\\";
    // Four board drawings at the page's full size, told apart by label.
    t.push_back({kRoot + "LED.bmp", 582, 448, Style::LedBoard, "Intel"});
    t.push_back({kRoot + "LEDX58.bmp", 582, 448, Style::LedBoard, "X58"});
    t.push_back({kRoot + "LEDINTEL2RAM.bmp", 582, 448, Style::LedBoard, "2RAM"});
    t.push_back({kRoot + "LEDAMD.bmp", 582, 448, Style::LedBoard, "AMD"});
    struct PictureButton {
        const char* name;
        int width, height;
        const char* caption;
    };
    // Each row gives a file stem, a pixel size and a caption; the loop below turns each row into
    // three pictures.
    const PictureButton buttons[] = {
        {"CPU_Phase_LED", 100, 23, "CPU Phase"}, {"DDR_Phase_LED", 99, 21, "DDR Phase"}, {"SLOT_LED", 66, 21, "Slot"},
        {"PCH_Phase_LED", 105, 21, "PCH Phase"}, {"IOH_Phase_LED", 105, 21, "IOH Phase"}, {"HD_LED", 47, 21, "HD"},
        {"VTT_Phase_LED", 98, 21, "VTT Phase"},  {"QPI_Phase_LED", 98, 21, "QPI Phase"},
    };
    // Each picture button gets three states, Normal, Pressed and Hover, using the helper's
    // _Default, _Down and _Over suffixes but with no Disabled picture.
    for (const PictureButton& b : buttons) {
        const QString prefix = led + QString::fromLatin1(b.name);
        t.push_back({prefix + "_Default.bmp", b.width, b.height, Style::LedButton, b.caption, State::Normal});
        t.push_back({prefix + "_Down.bmp", b.width, b.height, Style::LedButton, b.caption, State::Pressed});
        t.push_back({prefix + "_Over.bmp", b.width, b.height, Style::LedButton, b.caption, State::Hover});
    }
    t.push_back({kRoot + "BN_Switch\\Turn On(Default).bmp", 54, 23, Style::LedSwitch, "Turn On"});
    t.push_back({kRoot + "BN_Switch\\Turn Off(Default).bmp", 54, 23, Style::LedSwitch, "Turn Off"});
    t.push_back({led + "Led_Blue.bmp", 15, 15, Style::LedLamp, "blue"});
    t.push_back({led + "Led_White.bmp", 15, 15, Style::LedLamp, "white"});
    t.push_back({led + "Led_Green.bmp", 15, 15, Style::LedLamp, "green"});
    // The _2 lamp files reuse the first two colour labels, so a label such as "blue" names two
    // pictures.
    t.push_back({led + "Led_Blue_2.bmp", 15, 15, Style::LedLamp, "blue"});
    t.push_back({led + "Led_White_2.bmp", 15, 15, Style::LedLamp, "white"});
    // Nine digit pictures, 0 through 8, each named by the bare number, for example "Number\5.bmp".
    for (int d = 0; d <= 8; ++d)
        t.push_back({led + QStringLiteral("Number\\%1.bmp").arg(d), 16, 21, Style::LedDigit, QString::number(d)});
    for (int k = 1; k <= 8; ++k) {
        // The number is zero-padded to two digits, so k = 1 gives "Chip_B 01.bmp". Each chip has a
        // plain picture and a Pressed one under the same name in the _Check folder.
        const QString name = QStringLiteral("Chip_B %1.bmp").arg(k, 2, 10, QLatin1Char('0'));
        t.push_back({led + "Chip_Big\\" + name, 21, 23, Style::LedChip, QString::number(k)});
        t.push_back({led + "Chip_Big_Check\\" + name, 21, 23, Style::LedChip, QString::number(k), State::Pressed});
    }
    for (int k = 1; k <= 2; ++k) {
        const QString name = QStringLiteral("Chip_S %1.bmp").arg(k, 2, 10, QLatin1Char('0'));
        // Small chips are labelled V1 and V2 rather than by the bare number.
        t.push_back({led + "Chip_Small\\" + name, 15, 16, Style::LedChip, QStringLiteral("V%1").arg(k)});
        t.push_back({led + "Chip_Small_Check\\" + name, 15, 16, Style::LedChip, QStringLiteral("V%1").arg(k),
                     State::Pressed});
    }
    const QString pci = kRoot + "Leafwatt\\PCI\\";
    // Slot pictures are 12 pixels wide in three lengths. The two card pictures, lit and unlit, are
    // wider at 30x60.
    t.push_back({pci + "pci.bmp", 12, 130, Style::LedSlot, "pci"});
    t.push_back({pci + "pcie_long.bmp", 12, 150, Style::LedSlot, "long"});
    t.push_back({pci + "pcie_short.bmp", 12, 60, Style::LedSlot, "short"});
    t.push_back({pci + "pcie_vga.bmp", 12, 150, Style::LedSlot, "vga"});
    t.push_back({pci + "pcie_short_soundcard_lighton.bmp", 30, 60, Style::LedSlot, "card on"});
    t.push_back({pci + "pcie_short_soundcard_lightoff.bmp", 30, 60, Style::LedSlot, "card off"});
    // Back-panel connectors at their fixed sizes. The program names them with a
    // full stop after the extension, which the loader ignores.
    struct Port {
        const char* kind;
        int width, height;
    };
    const Port ports[] = {{"RJ45", 27, 40}, {"Fiber", 12, 20}, {"USBHub", 29, 20}, {"KeyMos", 20, 29}, {"Audio", 37, 36},
                          {"USB", 29, 20},  {"USBSATA", 20, 32}, {"MS", 24, 16},  {"DSub", 41, 41}};
    // Each connector becomes one entry named "Port" plus its kind, for example "PortRJ45.bmp",
    // with the kind as its label.
    for (const Port& port : ports)
        t.push_back({kRoot + "Leafwatt\\BackView\\Port" + QString::fromLatin1(port.kind) + ".bmp", port.width,
                     port.height, Style::LedPort, port.kind});
    // These two names sit directly under "Image\", outside the Default folder that kRoot adds.
    t.push_back({QStringLiteral("Image\\OC Wisp_Enable.bmp"), 60, 26, Style::LedBadge, "OC Wisp off"});
    t.push_back({QStringLiteral("Image\\OC Wisp_Disable.bmp"), 60, 26, Style::LedBadge, "OC Wisp on"});

    // The MOSFET page: unit pictures and switch, chip buttons, thermometers.
    const QString drmos = kRoot + "Leafwatt\\DRMOS\\";
    t.push_back({drmos + "C.bmp", 26, 29, Style::LedBadge, QStringLiteral("\u00B0C")});
    t.push_back({drmos + "F.bmp", 26, 29, Style::LedBadge, QStringLiteral("\u00B0F")});
    t.push_back({kRoot + "BN_Temp\\Switch C.bmp", 78, 37, Style::LedBadge, QStringLiteral("\u00B0C")});
    t.push_back({kRoot + "BN_Temp\\Switch F.bmp", 78, 37, Style::LedBadge, QStringLiteral("\u00B0F")});
    const QString chip = kRoot + "Leafwatt\\Chip\\";
    // The chip button spells its pressed file _Click, so its four states are listed by hand.
    t.push_back({chip + "Chip_Default.bmp", 48, 49, Style::LedChip, "MOS", State::Normal});
    t.push_back({chip + "Chip_Click.bmp", 48, 49, Style::LedChip, "MOS", State::Pressed});
    t.push_back({chip + "Chip_Over.bmp", 48, 49, Style::LedChip, "MOS", State::Hover});
    t.push_back({chip + "Chip_Disable.bmp", 48, 49, Style::LedChip, "MOS", State::Disabled});
    t.push_back({drmos + "Bar.bmp", 26, 110, Style::ThermoBar, {}});
    // The thermometer's level mark has a plain and a Pressed picture, both 26x8.
    t.push_back({drmos + "Bar_Thumb.bmp", 26, 8, Style::ThermoThumb, {}});
    t.push_back({drmos + "Bar_Thumb_Active.bmp", 26, 8, Style::ThermoThumb, {}, State::Pressed});
    // The over-clocking pages: presets (89x12 dialog units of their template,
    // 1.5 x 1.625 pixels a unit), step buttons (12x9), and the program's own
    // slider, separator and group-icon bitmaps at their fixed pixel sizes.
    const QString oc = kRoot + QStringLiteral("OverClocking\\");
    // Preset buttons: 89x12 units at 1.5 × 1.625 give 133.5 and 19.5, written as 134x20.
    FourStates(t, oc + "Cooling\\Cooling", 134, 20, Style::PushButton, "Cooling");
    FourStates(t, oc + "Default\\Default", 134, 20, Style::PushButton, "Default");
    FourStates(t, oc + "Cinema\\Cinema", 134, 20, Style::PushButton, "Cinema");
    FourStates(t, oc + "Game\\Game", 134, 20, Style::PushButton, "Game");
    // These numbered bitmaps have fixed sizes. The state field separates the idle and active
    // pictures of each slider part, as the trailing notes show.
    const QString resource = kRoot + QStringLiteral("Bitmap");
    t.push_back({resource + "140.bmp", 258, 14, Style::PushButton, {}, State::Disabled});  // long channel
    t.push_back({resource + "139.bmp", 258, 14, Style::PushButton, {}, State::Normal});    // long channel, active
    t.push_back({resource + "142.bmp", 85, 14, Style::PushButton, {}, State::Disabled});   // short channel
    t.push_back({resource + "143.bmp", 85, 14, Style::PushButton, {}, State::Normal});     // short channel, active
    t.push_back({resource + "155.bmp", 14, 14, Style::PushButton, {}, State::Hover});      // thumb
    t.push_back({resource + "138.bmp", 14, 14, Style::PushButton, {}, State::Pressed});    // thumb, active
    // The fan group icon reuses the Logo style, with the label "F".
    t.push_back({resource + "160.bmp", 32, 33, Style::Logo, "F"});                         // fan group icon
    return t;
}

}  // namespace skingen
