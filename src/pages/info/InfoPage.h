#pragma once

#include <QString>

#include <map>
#include <string>

#include "frame/BitmapDialog.h"
#include "frame/SkinButton.h"
#include "frame/StackedDialog.h"
#include "frame/Statics.h"

class HardwareIo;
class SystemInfo;

// What the information pages share: their colours and skins, and the static
// texts of their templates, created at their template positions and known by
// their ids.
namespace info_page {

// Values light cyan; section titles bold green; captions white.
inline constexpr COLORREF kValueColor = kSkinCyan;
inline constexpr COLORREF kTitleColor = kSkinGreen;
inline constexpr COLORREF kCaptionColor = kSkinWhite;

inline constexpr const char* kPageBackground = "Image\\Default\\Image.bmp";

// A page fills the main window's page area (the placeholder's 337 x 231
// dialog units); its controls lie inside it.
inline constexpr int kPageWidth = 337;
inline constexpr int kPageHeight = 231;
void SizePage(CBitmapDialog& page);

// One static text of a template: id, position and size in dialog units, text.
struct StaticText {
    int id;
    int x, y, width, height;
    const char* text;
};

// The static texts of a page by id, as the template places them.
class Statics {
public:
    // Creates every text of the table on page and registers it under its id.
    void Create(CBitmapDialog& page, std::initializer_list<StaticText> table);
    // The text of id (nullptr when the template has none).
    CLabel* Get(int id) const;
    void SetText(int id, const std::string& text);
    void SetColor(std::initializer_list<int> ids, COLORREF color);
    // Bold, green section titles.
    void SetTitles(std::initializer_list<int> ids);
    void Hide(int id);

private:
    std::map<int, CLabel*> m_labels;
};

// The narrow arrow button of the system and memory pages (normal, pressed,
// hover, disabled).
void SetNarrowSkin(CxSkinButton& button);
// A skinned push button at its template position, registered under its id.
CxSkinButton* CreateButton(CBitmapDialog& page, int id, int x, int y, int width, int height);

// The application's shared system information and its driver client. A main
// window run without the application object (its own tests) gets a system
// information of the pages' own and no driver client: the pages then read no
// PCI configuration space.
SystemInfo& SharedSystemInfo();
HardwareIo* DriverClient();

QString Text(const std::string& text);
// Characters [first, first + count) of text, as far as it has them.
std::string Part(const std::string& text, std::size_t first, std::size_t count);

}  // namespace info_page
