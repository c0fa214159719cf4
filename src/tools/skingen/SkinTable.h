#pragma once

#include <QImage>
#include <QString>
#include <vector>

// The skin set: every bitmap the program loads, by the name the program uses
// ("Image\Default\..."), with its size in pixels and how it is drawn.
namespace skingen {

enum class Style {
    MainBackground,   // the main window: frame, title band, menu panel, page area
    AboutBackground,  // the about box
    PageBackground,   // a page's background, the size of the page area
    FrameButton,      // small title-bar button; label is its glyph: "min", "exit", "help"
    Logo,             // the maker's logo button
    MenuHeader,       // accordion group header, collapsed look
    MenuHeaderOpen,   // accordion group header, expanded look
    MenuItem,         // menu entry
    MenuItemSelected, // menu entry, chosen
    MenuItemDisabled, // menu entry, not available
    Blank,            // the menu panel's colour only (hides a disabled entry)
    PushButton,       // a page's push button with its caption
    Separator,        // a thin rule between a page's sections
    SectionIcon,      // the small mark before a section title
    RoundSwitch,      // the one-button over-clocking switch, label is its caption
    StatePicture,     // a switch state badge, label is its text
    TextPicture,      // a picture of explanatory text, label is the text (lines split by '\n')
    ChipPicture,      // processor and memory, label "idle" or "action"
    Animation,        // an animated GIF, label names its motion: "spin" or "pulse"
    // The LED and MOSFET pages' pictures (drawn in LedPictures.cpp).
    LedBoard,         // the LED page's board drawing; label: "Intel", "X58", "2RAM", "AMD"
    LedLamp,          // a round lamp; label: its colour ("blue", "white", "green")
    LedDigit,         // a seven-segment digit; label: the digit
    LedSlot,          // an expansion slot seen from above; label: "pci", "long", "short", "vga", "card on", "card off"
    LedPort,          // a back-panel connector; label: its kind ("RJ45", "USB", ...)
    LedButton,        // a picture button laid over the drawing, with its caption
    LedSwitch,        // an on/off switch; label "Turn On" (dark) or "Turn Off" (lit)
    LedChip,          // a MOSFET chip marker; label: its number; Pressed: marked
    LedBadge,         // a small picture with a caption (one-button over-clocking state, unit)
    ThermoBar,        // a thermometer's tube
    ThermoThumb,      // a thermometer's level mark
};

// Which of the four button states a picture shows.
enum class State { Normal, Pressed, Hover, Disabled };

struct Entry {
    QString path;   // "Image\Default\Menu\SystemInfo\CPU.bmp"
    int width;
    int height;
    Style style;
    QString label;
    State state = State::Normal;
};

std::vector<Entry> SkinTable();

// Draws entry when its style is one of the LED and MOSFET pages' pictures; false otherwise.
bool DrawLedPicture(QImage& image, const Entry& entry);

}  // namespace skingen
