#include "SkinTable.h"

namespace skingen {

namespace {

// Sizes follow the layouts: dialog units times 1.75, pixel rectangles as the
// windows place them.
constexpr int kHeaderW = 168, kHeaderH = 19;   // 96x11 dialog units
constexpr int kGroupW = 158;                   // 90x11
constexpr int kItemW = 133, kItemH = 18;       // 76x10
constexpr int kTallItemH = 30;                 // 76x17

const QString kRoot = QStringLiteral("Image\\Default\\");
const QString kMenu = kRoot + QStringLiteral("Menu\\");

void FourStates(std::vector<Entry>& table, const QString& prefix, int w, int h, Style style, const QString& label)
{
    table.push_back({prefix + "_Default.bmp", w, h, style, label, State::Normal});
    table.push_back({prefix + "_Down.bmp", w, h, style, label, State::Pressed});
    table.push_back({prefix + "_Over.bmp", w, h, style, label, State::Hover});
    table.push_back({prefix + "_Disable.bmp", w, h, style, label, State::Disabled});
}

void Item(std::vector<Entry>& table, const QString& base, const QString& label, bool withDisabled = false,
          int height = kItemH)
{
    table.push_back({kMenu + base + ".bmp", kItemW, height, Style::MenuItem, label});
    table.push_back({kMenu + base + "(Select).bmp", kItemW, height, Style::MenuItemSelected, label});
    if (withDisabled) table.push_back({kMenu + base + "(Disable).bmp", kItemW, height, Style::MenuItemDisabled, label});
}

}  // namespace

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
    FourStates(t, kRoot + "Karvo LOGO\\Karvo", 116, 36, Style::Logo, "KARVO");

    // Accordion menu: headers. A header shows its first picture until clicked and
    // its second after, so each pair is drawn open/closed as its group starts.
    t.push_back({kMenu + "SystemInformation.bmp", kHeaderW, kHeaderH, Style::MenuHeaderOpen, "System Information"});
    t.push_back({kMenu + "SystemInformation_N.bmp", kHeaderW, kHeaderH, Style::MenuHeader, "System Information"});
    t.push_back({kMenu + "OverClocking_N.bmp", kGroupW, kHeaderH, Style::MenuHeader, "Overclocking"});
    t.push_back({kMenu + "OverClocking.bmp", kGroupW, kHeaderH, Style::MenuHeaderOpen, "Overclocking"});
    t.push_back({kMenu + "Leafwatt_N.bmp", kGroupW, kHeaderH, Style::MenuHeader, "Power Saving"});
    t.push_back({kMenu + "Leafwatt.bmp", kGroupW, kHeaderH, Style::MenuHeaderOpen, "Power Saving"});

    Item(t, "SystemInfo\\MainBoard", "Mainboard");
    Item(t, "SystemInfo\\CPU", "CPU");
    Item(t, "SystemInfo\\Memory", "Memory");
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
    Item(t, "Leafwatt\\LeafwattWisp", "Power Wisp", false, kTallItemH);
    t.push_back({kMenu + "Leafwatt\\null.bmp", kItemW, kItemH, Style::Blank, {}});

    // Page backgrounds (the page area: 337x231 dialog units) and the push
    // buttons the pages share (76x34 pixels where the pages place them).
    t.push_back({kRoot + "Image.bmp", 590, 404, Style::PageBackground, {}});
    t.push_back({kRoot + "Image1.bmp", 590, 404, Style::PageBackground, {}});
    t.push_back({kRoot + "Image3.bmp", 590, 404, Style::PageBackground, {}});
    FourStates(t, kRoot + "BN_Apply\\Apply", 76, 34, Style::PushButton, "Apply");
    FourStates(t, kRoot + "BN_Cancel\\Cancel", 76, 34, Style::PushButton, "Cancel");
    FourStates(t, kRoot + "BN_Load\\Load", 76, 34, Style::PushButton, "Load");
    FourStates(t, kRoot + "BN_Save\\Save", 76, 34, Style::PushButton, "Save");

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
    t.push_back({wisp + "BN_Default.bmp", 45, 45, Style::RoundSwitch, "OC", State::Normal});
    t.push_back({wisp + "BN_down.bmp", 45, 45, Style::RoundSwitch, "OC", State::Pressed});
    t.push_back({wisp + "BN_Over.bmp", 45, 45, Style::RoundSwitch, "OC", State::Hover});
    t.push_back({wisp + "OC Wisp_Default.bmp", 141, 35, Style::RoundSwitch, "OC Wisp", State::Normal});
    t.push_back({wisp + "OC Wisp_Down.bmp", 141, 35, Style::RoundSwitch, "OC Wisp", State::Pressed});
    t.push_back({wisp + "OC Wisp_Over.bmp", 141, 35, Style::RoundSwitch, "OC Wisp", State::Hover});
    const QString disable = kRoot + "OverClocking\\Disable\\";
    t.push_back({disable + "Enable.bmp", 92, 18, Style::StatePicture, "ENABLED", State::Normal});
    t.push_back({disable + "Disable_Mouse On.bmp", 92, 18, Style::StatePicture, "DISABLED", State::Disabled});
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
    t.push_back({disable + "Animation200.gif", 30, 30, Style::Animation, "spin"});
    t.push_back({disable + "Animation202.gif", 30, 30, Style::Animation, "pulse"});
    // The memory-timing pages (8-point template scale: 1.5 x 1.625 pixels a
    // dialog unit): step buttons (12x9), the Auto/Manual switch (49x16) and
    // the slider's channel and thumb (57x9).
    FourStates(t, kRoot + "OverClocking\\Add\\Add", 18, 15, Style::PushButton, "+");
    FourStates(t, kRoot + "OverClocking\\subtract\\subtract", 18, 15, Style::PushButton, "-");
    const QString autoSwitch = kRoot + "OverClocking\\Auto\\";
    t.push_back({autoSwitch + "BN_Auto(Default).bmp", 74, 26, Style::PushButton, "Auto", State::Normal});
    t.push_back({autoSwitch + "BN_Manual(Down).bmp", 74, 26, Style::PushButton, "Manual", State::Pressed});
    t.push_back({autoSwitch + "BN_Auto(Over).bmp", 74, 26, Style::PushButton, "Auto", State::Hover});
    t.push_back({autoSwitch + "BN_Auto(Disable).bmp", 74, 26, Style::PushButton, "Auto", State::Disabled});
    const QString slider = kRoot + "OverClocking\\Slider\\";
    t.push_back({slider + "Channel.bmp", 86, 15, Style::PushButton, {}, State::Disabled});
    t.push_back({slider + "Channel(Active).bmp", 86, 15, Style::PushButton, {}, State::Pressed});
    t.push_back({slider + "Thumb.bmp", 10, 15, Style::PushButton, {}, State::Normal});
    t.push_back({slider + "Thumb(Active).bmp", 10, 15, Style::PushButton, {}, State::Hover});
    return t;
}

}  // namespace skingen
