#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "frame/BitmapDialog.h"
#include "frame/SkinButton.h"
#include "frame/Statics.h"
#include "frame/Workers.h"

// What the monitor page and the power-saving pages share: their colours,
// their template geometry, their labels by id and the three mode buttons.
namespace lw_page {

inline constexpr COLORREF kAlarmRed = kWarningTextColor;
inline constexpr COLORREF kValueCyan = kSkinCyan;
inline constexpr COLORREF kTitleGreen = kSkinGreen;
inline constexpr COLORREF kUnavailableGrey = kUnavailableTextColor;
// Captions the pages do not colour.
inline constexpr COLORREF kCaptionWhite = kSkinWhite;

inline constexpr const char* kPageBackground = "Image\\Default\\Image.bmp";

// The power pages' templates (up to 400 x 283 dialog units) fill the main
// window's page area: their dialog units are scaled to it.
QRect Place(int x, int y, int width, int height);
// A run-time move given in the pixels of the original layout.
QRect PlacePixels(int x, int y, int width, int height);
void SizePage(CBitmapDialog& page);

enum class Align { Left, Right, Center };

// One static text of a template: id, position and size in dialog units, text.
struct StaticText {
    int id;
    int x, y, width, height;
    Align align;
    const char* text;
};

// The labels of a page by id.
class Labels {
public:
    void Create(CBitmapDialog& page, std::initializer_list<StaticText> table);
    CLabel* Get(int id) const;
    CLabel& operator[](int id) const;
    void SetText(int id, const std::string& text);
    void SetColor(std::initializer_list<int> ids, COLORREF color);
    void Show(std::initializer_list<int> ids, bool show);
    const std::map<int, CLabel*>& All() const { return m_labels; }

private:
    std::map<int, CLabel*> m_labels;
};

// The power figures both power pages show, and the captions of their four
// phase rows.
inline constexpr int IDC_TOTAL_SAVING = 1150;
inline constexpr int IDC_CURRENT_SAVING = 1243;
inline constexpr int IDC_PERCENT = 1244;
inline constexpr int IDC_CONSUMPTION = 1221;
inline constexpr int kPhaseCaptions[4] = {1620, 1621, 1622, 1623};

// The power-saving mode buttons 1253, 1254, 1255 (modes 0, 1, 2): push-like
// check buttons with the "Default", "Optimize" and "Max Power Saving" skins.
inline constexpr int IDC_MODE_DEFAULT = 1253;
inline constexpr int IDC_MODE_OPTIMIZE = 1254;
inline constexpr int IDC_MODE_MAX = 1255;
inline constexpr std::array<int, 3> kModeButtons = {IDC_MODE_DEFAULT, IDC_MODE_OPTIMIZE, IDC_MODE_MAX};
// The modes by the names their buttons show, for messages.
inline constexpr std::array<const char*, 3> kModeNames = {"Default", "Optimize", "Max Power Saving"};

class ModeButtons {
public:
    void Create(CBitmapDialog& page);
    CxSkinButton* Button(int mode) const { return m_buttons.at(static_cast<std::size_t>(mode)); }
    // Exactly the button of mode 0, 1 or 2 checked; any other mode changes nothing.
    void ShowMode(int mode);
    void SetEnabled(bool enabled);
    void Show(bool show);
    // The checked button's mode, or -1.
    int CheckedMode() const;

private:
    std::array<CxSkinButton*, 3> m_buttons{};
};

// A push button at its template position with the four "<base>_Default.bmp"
// family of skins.
CxSkinButton* CreateButton(CBitmapDialog& page, int id, const QRect& where, const QString& skinBase);

// The energy figures both pages show: captions 1149, 1241, 1242, 1220 and
// their values 1150, 1243, 1244, 1221, in 10 points, bold, the values green.
void StyleEnergyFigures(Labels& labels);

// Takes the hardware-busy flag for a worker (waitMs between looks). False, with
// the flag not held, when the worker is asked to stop or the page's stop flag
// is set by the time the flag is free.
bool ClaimHardware(std::uint32_t waitMs, frame::WorkerThread& worker, const std::atomic<bool>& stopped);

// "%2.1f Wh" of an energy total.
std::string WattHours(double value);
// "%2.1f W" of the power the present saving spares.
std::string SavedPowerText(double watts);

QString Text(const std::string& text);

}  // namespace lw_page
