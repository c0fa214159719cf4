#pragma once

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

}  // namespace skingen
