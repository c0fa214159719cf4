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
    // The power-saving mode buttons of the monitor and power-saving pages.
    FourStates(t, kRoot + "Function_BN\\Default", 190, 20, Style::PushButton, "Default");
    FourStates(t, kRoot + "Function_BN\\Optimize", 190, 20, Style::PushButton, "Optimize");
    FourStates(t, kRoot + "Function_BN\\Max Power Saving", 190, 20, Style::PushButton, "Max Power Saving");

    // The narrow arrow button of the information pages (15x14 dialog units), with its own names.
    t.push_back({kRoot + "Narrow\\Narrow_Default.bmp", 26, 25, Style::PushButton, ">", State::Normal});
    t.push_back({kRoot + "Narrow\\Narrow_Click.bmp", 26, 25, Style::PushButton, ">", State::Pressed});
    t.push_back({kRoot + "Narrow\\Narrow_Over.bmp", 26, 25, Style::PushButton, ">", State::Hover});
    t.push_back({kRoot + "Narrow\\Narrow_disable.bmp", 26, 25, Style::PushButton, ">", State::Disabled});
    return t;
}

}  // namespace skingen
