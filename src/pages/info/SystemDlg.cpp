/*
 * Fills the system-information page once on init with mainboard, BIOS, display, network and audio
 * texts. These come from the board object's info strings, a shared SystemInfo object, the host
 * bridge's PCI revision and registry driver class keys. FillSystemInfo sets a network filter on
 * the shared object that stays in force after it returns. Several boards override the general
 * results afterwards, so the order of the writes decides the final label texts. The hidden toggle
 * button swaps the network rows between two adapters using a private SystemInfo object and fixed
 * driver texts.
 */
#include "pages/info/SystemDlg.h"

#include <memory>

#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "board/BoardText.h"
#include "board/PciDeviceInfo.h"
#include "frame/WaitCursor.h"
#include "hw/HardwareIo.h"

using info_page::DriverClient;
using info_page::SharedSystemInfo;
using info_page::Part;
using info_page::kValueColor;

namespace {

// Control ids of this page. The captions and group titles use literal ids in the constructor.
enum : int {
    IDC_TOGGLE_LAN = 1013,
    IDC_SPARE = 1012,
    IDC_BOARD_MODEL = 1102,
    IDC_CHIPSET = 1103,
    IDC_SOUTHBRIDGE = 1105,
    IDC_SIO_VENDOR = 1107,
    IDC_SIO_CHIP = 1108,
    IDC_BIOS_BRAND = 1109,
    IDC_BIOS_VERSION = 1110,
    IDC_BIOS_DATE = 1111,
    IDC_VGA_NAME = 1112,
    IDC_VGA_MEMORY = 1113,
    IDC_VGA_DRIVER = 1114,
    IDC_LAN_NAME = 1115,
    IDC_LAN_DRIVER = 1116,
    IDC_AUDIO_NAME = 1117,
    IDC_AUDIO_DRIVER = 1118,
    IDC_BOARD_VERSION = 1119,
    IDC_REV_CAPTION = 1122,
    IDC_CHIPSET_REVISION = 1127,
    IDC_SOUTHBRIDGE_CAPTION = 1086,
};

// Class-key formats: the index is printed in two digits after "00", so index 7 reads key ...\0007
// and index 64 reads ...\0064.
constexpr const char* kDisplayClass =
    "SYSTEM\\ControlSet001\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\00%.2d";
constexpr const char* kNetworkClass =
    "SYSTEM\\ControlSet001\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\00%.2d";
constexpr const char* kMediaClass =
    "SYSTEM\\ControlSet001\\Control\\Class\\{4D36E96C-E325-11CE-BFC1-08002BE10318}\\00%.2d";
// Fixed keys read only for board 5126 version 2, instead of searching the class keys.
constexpr const char* kNetworkKey5126 =
    "SYSTEM\\ControlSet002\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}\\0028";
constexpr const char* kMediaKey5126 =
    "SYSTEM\\ControlSet002\\Control\\Class\\{4D36E96C-E325-11CE-BFC1-08002BE10318}\\0023";
// Class keys 0000 to 0064 are searched, both inclusive.
constexpr int kLastClassKey = 64;

std::string ReadRegistry(const std::string& key, const char* value)
{
    return ReadRegistryString(QString::fromStdString(key), QString::fromLatin1(value), QString(), HKEY_LOCAL_MACHINE)
        .toStdString();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

CSYSTEMDlg::CSYSTEMDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    // Mainboard and BIOS side by side; display, audio and network below, full width.
    m_statics.Create(*this, {
        {1099, 8, 4, 150, 11, "Mainboard"},
        {1084, 16, 18, 58, 10, "Model"},
        {IDC_BOARD_MODEL, 76, 18, 92, 10, ""},
        {1085, 16, 30, 58, 10, "Chipset"},
        {IDC_CHIPSET, 76, 30, 54, 10, ""},
        {IDC_REV_CAPTION, 132, 30, 18, 10, "Rev."},
        {IDC_CHIPSET_REVISION, 152, 30, 16, 10, ""},
        {IDC_SOUTHBRIDGE_CAPTION, 16, 42, 58, 10, "Southbridge"},
        {IDC_SOUTHBRIDGE, 76, 42, 92, 10, ""},
        {1087, 16, 54, 58, 10, "SuperIO"},
        {IDC_SIO_VENDOR, 76, 54, 34, 10, ""},
        {IDC_SIO_CHIP, 112, 54, 56, 10, ""},
        {1098, 16, 66, 58, 10, "Version"},
        {IDC_BOARD_VERSION, 76, 66, 92, 10, ""},
        {1100, 172, 4, 150, 11, "BIOS"},
        {1088, 180, 18, 44, 10, "Brand"},
        {IDC_BIOS_BRAND, 226, 18, 108, 10, ""},
        {1089, 180, 30, 44, 10, "Version"},
        {IDC_BIOS_VERSION, 226, 30, 108, 10, ""},
        {1090, 180, 42, 44, 10, "Build Date"},
        {IDC_BIOS_DATE, 226, 42, 108, 10, ""},
        {1120, 8, 80, 150, 11, "VGA"},
        {1091, 16, 94, 58, 10, "Chipset"},
        {IDC_VGA_NAME, 76, 94, 258, 10, ""},
        {1092, 16, 106, 58, 10, "Memory Size"},
        {IDC_VGA_MEMORY, 76, 106, 258, 10, ""},
        {1093, 16, 118, 58, 10, "Driver Version"},
        {IDC_VGA_DRIVER, 76, 118, 258, 10, ""},
        {1101, 8, 134, 150, 11, "Audio"},
        {1096, 16, 148, 58, 10, "Chipset"},
        {IDC_AUDIO_NAME, 76, 148, 258, 10, ""},
        {1097, 16, 160, 58, 10, "Driver Version"},
        {IDC_AUDIO_DRIVER, 76, 160, 258, 10, ""},
        {1121, 8, 176, 150, 11, "LAN"},
        {1094, 16, 190, 58, 10, "Chipset"},
        {IDC_LAN_NAME, 76, 190, 258, 10, ""},
        {1095, 16, 202, 58, 10, "Driver Version"},
        {IDC_LAN_DRIVER, 76, 202, 258, 10, ""},
    });
    info_page::SizePage(*this);
    // The board-version row is filled in FillSystemInfo but stays hidden.
    m_statics.Hide(1098);
    m_statics.Hide(IDC_BOARD_VERSION);

    m_pSpareButton = info_page::CreateButton(*this, IDC_SPARE, 359, 141, 15, 14);
    m_pToggleButton = info_page::CreateButton(*this, IDC_TOGGLE_LAN, 279, 213, 15, 14);
    // Both buttons start hidden. They still answer commands if shown.
    m_pSpareButton->hide();
    m_pToggleButton->hide();
    ConnectCommand(m_pSpareButton, IDC_SPARE);
    ConnectCommand(m_pToggleButton, IDC_TOGGLE_LAN);
}

CSYSTEMDlg::~CSYSTEMDlg() = default;

bool CSYSTEMDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    LoadSkins();
    FillSystemInfo();
    // Set after filling, so the first toggle switches the network rows to the Intel adapter.
    m_bRealtekShown = 1;
    return true;
}

bool CSYSTEMDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_TOGGLE_LAN: OnToggleLanInfo(); return true;
    // The spare button's command is taken and nothing is done.
    case IDC_SPARE: return true;
    default: return TStackedPage::OnCommand(id);
    }
}

void CSYSTEMDlg::LoadSkins()
{
    LoadBackground(nullptr, QString::fromLatin1(info_page::kPageBackground));
    info_page::SetNarrowSkin(*m_pToggleButton);
    info_page::SetNarrowSkin(*m_pSpareButton);
    m_statics.SetTitles({1099, 1100, 1101, 1120, 1121});
}

void CSYSTEMDlg::FillSystemInfo()
{
    Mainboard* board = g_pBoard;
    SystemInfo& wmi = SharedSystemInfo();
    const int boardId = board->GetBoardId();
    // Board 5126 version 2 gets fixed overrides for the display, network and audio rows after the
    // general lookups.
    const bool board5126v2 = boardId == 5126 && board->GetBoardVersion() == 2;

    // Board info strings 0 and 2 joined by two spaces. Strings 3 and 4 form the southbridge text
    // the same way.
    const std::string chipset = board::Format("%s  %s", board->GetInfoString(0), board->GetInfoString(2));
    const std::string southBridge = board::Format("%s  %s", board->GetInfoString(3), board->GetInfoString(4));
    m_statics.SetText(IDC_BOARD_MODEL, wmi.GetBaseboardProduct());
    m_statics.SetText(IDC_CHIPSET, chipset);
    m_statics.SetText(IDC_SOUTHBRIDGE, southBridge);
    m_statics.SetText(IDC_SIO_VENDOR, board->GetInfoString(5));
    m_statics.SetText(IDC_SIO_CHIP, board->GetInfoString(6));
    m_statics.SetText(IDC_BOARD_VERSION, wmi.GetBaseboardVersion());

    // The host bridge's revision.
    if (HardwareIo* io = DriverClient()) {
        auto pci = std::make_unique<PciDeviceInfo>(io);
        m_statics.SetText(IDC_CHIPSET_REVISION, pci->GetRevisionText(0, 0, 0));
    }
    // A non-empty info string 37 hides the revision value and its caption.
    if (!board->GetInfoString(37).empty()) {
        m_statics.Hide(IDC_CHIPSET_REVISION);
        m_statics.Hide(IDC_REV_CAPTION);
    }
    m_statics.SetColor({IDC_BOARD_MODEL, IDC_CHIPSET, IDC_SOUTHBRIDGE, IDC_SIO_VENDOR, IDC_SIO_CHIP, IDC_BOARD_VERSION,
                        IDC_CHIPSET_REVISION},
                       kValueColor);

    m_statics.SetText(IDC_BIOS_BRAND, wmi.GetBiosManufacturer());
    m_statics.SetText(IDC_BIOS_VERSION, wmi.GetBiosVersion());
    m_statics.SetColor({IDC_BIOS_BRAND, IDC_BIOS_VERSION, IDC_BIOS_DATE}, kValueColor);

    // Only the caption is hidden. The southbridge value label stays visible.
    if (boardId == 5132) m_statics.Hide(IDC_SOUTHBRIDGE_CAPTION);

    const std::string date = wmi.GetBiosReleaseDate();
    // The release date is split into pieces at offsets 0, 4 and 6 of lengths 4, 2 and 2, and shown
    // as year / month / day with space padding.
    m_statics.SetText(IDC_BIOS_DATE, board::Format("%4s / %2s / %2s", Part(date, 0, 4), Part(date, 4, 2),
                                                   Part(date, 6, 2)));

    // Display adapter.
    const std::string videoName = wmi.GetVideoControllerName();
    m_statics.SetText(IDC_VGA_NAME, wmi.GetVideoControllerName());
    m_statics.SetText(IDC_VGA_MEMORY, wmi.GetVideoMemory());
    // The general lookup runs first. On board 5126 version 2 its result is then overwritten with
    // the SystemInfo driver version.
    LookupDriverVersion(kDisplayClass, videoName, IDC_VGA_DRIVER);
    if (board5126v2) {
        m_statics.SetText(IDC_VGA_MEMORY, "N/A");
        m_statics.SetText(IDC_VGA_DRIVER, wmi.GetVideoDriverVersion());
    }
    m_statics.SetColor({IDC_VGA_NAME, IDC_VGA_MEMORY, IDC_VGA_DRIVER}, kValueColor);

    // Network adapter and sound device under the board's filter; the filter
    // stays in force on the shared object.
    std::string filter = board->GetInfoString(38);
    // Without info string 38, the shared object filters on "Realtek".
    if (filter.empty()) filter = "Realtek";
    wmi.SetFilter(filter);
    std::string adapter = wmi.GetNetworkAdapterName();
    // The sound name is taken under this first filter, before any board exception changes it.
    // LookupAudioDriver uses this name later.
    const std::string soundName = wmi.GetSoundDeviceName();
    m_statics.SetText(IDC_LAN_NAME, adapter);

    // Boards 5124 and 5126 version 2 switch to "Atheros", and board 5132 switches to "Intel". All
    // other boards keep the first filter, and the last one set stays on the shared object.
    const char* exceptionFilter = boardId == 5124 ? "Atheros" : board5126v2 ? "Atheros" : boardId == 5132 ? "Intel"
                                                                                                           : nullptr;
    if (exceptionFilter) {
        wmi.SetFilter(exceptionFilter);
        adapter = wmi.GetNetworkAdapterName();
        m_statics.SetText(IDC_LAN_NAME, adapter);
    }

    // Looks up the driver using the final adapter name, after any exception filter.
    LookupDriverVersion(kNetworkClass, adapter, IDC_LAN_DRIVER);
    if (board5126v2) m_statics.SetText(IDC_LAN_DRIVER, ReadRegistry(kNetworkKey5126, "DriverVersion"));
    m_statics.SetColor({IDC_LAN_NAME, IDC_LAN_DRIVER}, kValueColor);

    // Audio.
    m_statics.SetText(IDC_AUDIO_NAME, wmi.GetSoundDeviceName());
    LookupAudioDriver(soundName);
    m_statics.SetColor({IDC_AUDIO_NAME, IDC_AUDIO_DRIVER}, kValueColor);
    // The 5126 version 2 override runs after LookupAudioDriver, so it replaces both the driver and
    // the name that lookup may have set.
    if (board5126v2) {
        m_statics.SetText(IDC_AUDIO_DRIVER, ReadRegistry(kMediaKey5126, "DriverVersion"));
        m_statics.SetText(IDC_AUDIO_NAME, wmi.GetSoundDeviceName());
    }
}

void CSYSTEMDlg::LookupDriverVersion(const char* classKeyFormat, const std::string& name, int id)
{
    // The first key whose description contains the name wins. With no match, the label keeps its
    // current text.
    for (int i = 0; i <= kLastClassKey; ++i) {
        const std::string key = board::Format(classKeyFormat, i);
        if (!Contains(ReadRegistry(key, "DriverDesc"), name)) continue;
        m_statics.SetText(id, ReadRegistry(key, "DriverVersion"));
        return;
    }
}

void CSYSTEMDlg::LookupAudioDriver(const std::string& soundName)
{
    for (int i = 0; i <= kLastClassKey; ++i) {
        const std::string key = board::Format(kMediaClass, i);
        const std::string description = ReadRegistry(key, "DriverDesc");
        // A Realtek or VIA HD-audio description stops the search and also replaces the audio name
        // with that description.
        if (Contains(description, "Realtek High Definition Audio") || Contains(description, "VIA High Definition Audio")) {
            m_statics.SetText(IDC_AUDIO_DRIVER, ReadRegistry(key, "DriverVersion"));
            m_statics.SetText(IDC_AUDIO_NAME, description);
            return;
        }
        // Does not stop the search, so of the keys matching the sound name, the last one before
        // any HD-audio key sets the driver.
        if (Contains(description, soundName)) m_statics.SetText(IDC_AUDIO_DRIVER, ReadRegistry(key, "DriverVersion"));
    }
}

void CSYSTEMDlg::OnToggleLanInfo()
{
    // A connection of its own: the shared object's filter stays as it is.
    SystemInfo info;
    if (m_bRealtekShown) {
        info.SetFilter("Intel");
        m_statics.SetText(IDC_LAN_NAME, info.GetNetworkAdapterName());
        // Driver versions are fixed texts here and are not read from the registry.
        m_statics.SetText(IDC_LAN_DRIVER, "10.5.6.0");
        m_bRealtekShown = 0;
    } else {
        info.SetFilter("Realtek");
        m_statics.SetText(IDC_LAN_NAME, info.GetNetworkAdapterName());
        m_statics.SetText(IDC_LAN_DRIVER, "5.726.0252.2009");
        m_bRealtekShown = 1;
    }
}
