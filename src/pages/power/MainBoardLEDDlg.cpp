/*
 * Builds the LED page from fixed template tables, reshapes it for each board through the
 * led_layout tables, and reads and writes the board's LED groups through g_pBoard. A click runs on
 * a worker thread. The worker takes a hardware turn and fills an LedView with the switch states
 * the board is known to hold, the writes that failed and what it read. The view is posted to the
 * GUI thread, where ApplyView and DrawView draw it from the shared bitmap tables. Two single-shot
 * timers re-arm themselves to poll the CPU phase lamps and to refresh the other groups while
 * watching the OC Wisp button. Once SuspendWorkerThreads has set the global stop flag, StartWorker
 * starts nothing and the timers stop re-arming.
 */
#include "pages/power/MainBoardLEDDlg.h"

#include <QFontMetrics>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "frame/AskShowing.h"
#include "frame/FailedWrites.h"
#include "frame/GuiTurn.h"
#include "frame/OutOfRangeValues.h"
#include "frame/PageIds.h"
#include "frame/ReadBack.h"
#include "board/Mainboard.h"
#include "pages/power/LedLayouts.h"
#include "platform/audio/HdAudio.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/process/IntLines.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Ui.h"

using namespace led_layout;
using power_page::Bitmap;
using power_page::CPicture;
using power_page::TemplateRect;

// Shared bitmap tables, filled by LoadBitmapTables and indexed by DrawView: lamps by kind (kBlue,
// kWhite, kBlue2, kWhite2), slots by slot list entry, digits by the number 0 to 8 they show.
std::array<Bitmap, 5> g_hLedBitmaps;
std::array<Bitmap, 6> g_hSlotBitmaps;
std::array<Bitmap, 9> g_hDigitBitmaps;
Bitmap g_hWispEnableBitmap;
Bitmap g_hWispDisableBitmap;
// Set by SuspendWorkerThreads and cleared only by the constructor; while it is set, no worker
// starts and neither timer is started again.
std::atomic<bool> g_bStopLedThreads{false};
// The timer intervals are read each time a timer is started, so a changed value takes effect at
// the next arming.
std::atomic<int> CMainBoardLEDDlg::s_watchMs{CMainBoardLEDDlg::kWatchMs};
std::atomic<int> CMainBoardLEDDlg::s_pollMs{CMainBoardLEDDlg::kPollMs};

namespace {

// The page that lives, for the static stop operation (GUI thread only).
CMainBoardLEDDlg* g_pLedPage = nullptr;

// The left edge, in the page's margin, from which a switch caption too long for its row is drawn.
constexpr int kCaptionMargin = 2;

// Lamp kinds of g_hLedBitmaps.
constexpr int kBlue = 0, kWhite = 1, kBlue2 = 3, kWhite2 = 4;
// Slot picture entries.
constexpr int kSlotLong = 1, kSlotShort = 2, kSoundCardLightOn = 4, kSoundCardLightOff = 5;

const char* const kWispMessage = "To use OC Wisp function, please enable OC Wisp Button under system power off mode.";

// The HD-audio codec of the audio card of boards 5109 and 5111.
constexpr std::uint32_t kAudioCodecVendor = 0x10EC0889u;
constexpr std::uint32_t kAudioCodecSubsystem = 0x3A9C4132u;

// Folder prefix of the lamp, chip-marker, digit and picture-button skins; the other pictures are
// named from their own folders.
const QString kLed = QStringLiteral("Image\\Default\\Leafwatt\\LED\\");

// ALL is checked when every group reports the checked state (its get 0).
bool AllGroupsReportChecked(Mainboard& board)
{
    // Every one of the six gets is made, and each must report exactly 0. A 1 (off) or any other
    // value from one group leaves ALL unchecked.
    return board.GetCpuPhaseLed() == 0 && board.GetDdrPhaseLed() == 0 && board.GetSlotLed() == 0 &&
           board.GetVttPhaseLed() == 0 && board.GetPchPhaseLed() == 0 && board.GetHdLed() == 0;
}

// One control of the template: position and size are template units, turned into pixels by
// TemplateRect; caption is used by labels only.
struct Control {
    int id;
    int x, y, width, height;
    const char* caption;
};

// Switch rows of the template: caption label, switch.
constexpr Control kRowLabels[] = {
    {IDC_ALL_LABEL, 8, 57, 54, 12, "ALL"},           {IDC_CPU_LABEL, 8, 79, 54, 12, "CPU Phase"},
    {IDC_VTT_LABEL, 8, 101, 54, 12, "VTT Phase"},    {IDC_DDR_LABEL, 8, 123, 54, 12, "DDR Phase"},
    {IDC_PCH_LABEL, 8, 145, 54, 12, "PCH Phase"},    {IDC_SLOT_LABEL, 4, 167, 58, 12, "Slot"},
    {IDC_HD_LABEL, 8, 189, 54, 12, "HD"},            {IDC_QUICKPAD_LABEL, 8, 211, 54, 12, "Quickpad II"},
    {IDC_AUDIO_LABEL, 8, 233, 54, 12, "Audio Card"},
};
// Same order as kRowLabels: ApplyView takes a switch's index here to find its caption label there,
// so the two tables must stay in step.
constexpr Control kSwitches[] = {
    {IDC_ALL, 62, 55, 36, 14, nullptr}, {IDC_CPU, 62, 77, 36, 14, nullptr},  {IDC_VTT, 62, 99, 36, 14, nullptr},
    {IDC_DDR, 62, 121, 36, 14, nullptr}, {IDC_PCH, 62, 143, 36, 14, nullptr}, {IDC_SLOT, 62, 165, 36, 14, nullptr},
    {IDC_HD, 62, 187, 36, 14, nullptr},  {IDC_QUICKPAD, 62, 209, 36, 14, nullptr}, {IDC_AUDIO, 62, 231, 36, 14, nullptr},
};
// Picture buttons; CreateControls raises them above kPictures so they stay clickable over the
// drawing.
constexpr Control kButtons[] = {
    {IDC_CPU_BUTTON, 225, 85, 60, 14, nullptr},  {IDC_VTT_BUTTON, 311, 170, 65, 13, nullptr},
    {IDC_DDR_BUTTON, 322, 221, 66, 13, nullptr}, {IDC_PCH_BUTTON, 171, 219, 70, 13, nullptr},
    {IDC_SLOT_BUTTON, 214, 36, 44, 13, nullptr}, {IDC_HD_BUTTON, 138, 219, 31, 13, nullptr},
    {IDC_QUICKPAD_BUTTON, 100, 36, 44, 13, nullptr},
};
// Lamps, the wisp picture, the eight CPU phase lamps of kPhaseLamps (stacked upward from y 130 to
// 72), the seven slot pictures and the seven back-panel port pictures.
constexpr Control kPictures[] = {
    {IDC_DDR_LAMP1, 373, 201, 15, 13, nullptr}, {IDC_DDR_LAMP2, 373, 210, 15, 13, nullptr},
    {IDC_VTT_LAMP1, 373, 166, 15, 13, nullptr}, {IDC_VTT_LAMP2, 373, 175, 15, 13, nullptr},
    {IDC_PCH_LAMP1, 224, 211, 15, 13, nullptr}, {IDC_PCH_LAMP2, 214, 211, 15, 13, nullptr},
    {IDC_SLOT_LAMP, 229, 49, 15, 13, nullptr},  {IDC_HD_LAMP, 150, 211, 15, 13, nullptr},
    {IDC_PHASE_DIGIT, 245, 71, 15, 13, nullptr}, {IDC_WISP_PICTURE, 120, 166, 40, 16, nullptr},
    {1129, 372, 130, 15, 13, nullptr}, {1131, 372, 122, 15, 13, nullptr}, {1132, 372, 114, 15, 13, nullptr},
    {1133, 372, 106, 15, 13, nullptr}, {1136, 372, 97, 15, 13, nullptr},  {1137, 372, 89, 15, 13, nullptr},
    {1139, 372, 80, 15, 13, nullptr},  {1140, 372, 72, 15, 13, nullptr},
    {1265, 123, 59, 8, 92, nullptr}, {1266, 145, 59, 8, 92, nullptr}, {1267, 164, 59, 8, 92, nullptr},
    {1268, 180, 59, 8, 92, nullptr}, {1269, 197, 59, 8, 92, nullptr}, {1270, 215, 59, 8, 92, nullptr},
    {1271, 230, 59, 20, 92, nullptr},
    {1288, 368, 23, 15, 13, nullptr}, {1289, 349, 23, 15, 13, nullptr}, {1290, 330, 23, 15, 13, nullptr},
    {1291, 311, 23, 15, 13, nullptr}, {1293, 292, 23, 15, 13, nullptr}, {1294, 273, 23, 15, 13, nullptr},
    {1295, 250, 23, 15, 13, nullptr},
};
// Template slot bitmaps: long, shorter and short slots (slot list entries).
constexpr int kTemplateSlots[7] = {1, 0, 1, 0, 2, 1, 2};

}  // namespace

// Makes the workers, seeds the switch checks, registers the page for the static stop and creates
// the controls. The timers are only connected here; StartTimers in OnInitDialog starts them.
CMainBoardLEDDlg::CMainBoardLEDDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    // Thread names, one per worker index; each name goes to the worker of the same index.
    static const char* const names[kWorkerCount] = {
        "CMainBoardLEDDlg::RefreshThreadProc",     "CMainBoardLEDDlg::AllLedThreadProc",
        "CMainBoardLEDDlg::CpuPhaseLedThreadProc", "CMainBoardLEDDlg::VttPhaseLedThreadProc",
        "CMainBoardLEDDlg::DdrPhaseLedThreadProc", "CMainBoardLEDDlg::SlotLedThreadProc",
        "CMainBoardLEDDlg::PchPhaseLedThreadProc", "CMainBoardLEDDlg::HdLedThreadProc",
        "CMainBoardLEDDlg::PollThreadProc",        "CMainBoardLEDDlg::ShowThreadProc"};
    // The refresh, the CPU phase poll and the show on coming forward read
    // the board on their own: polls.
    for (int w = 0; w < kWorkerCount; ++w) {
        const bool poll = w == kRefresh || w == kPoll || w == kShow;
        m_workers[w] = std::make_unique<frame::WorkerThread>(
            names[w], poll ? frame::WorkerThread::Kind::Poll : frame::WorkerThread::Kind::Action);
    }
    // One atomic check per switch, all unchecked at first. Check and SetCheck ignore ids without
    // an entry, so chip markers and picture buttons keep only their buttons' own state.
    for (const Control& c : kSwitches) m_checks.try_emplace(c.id, false);
    // A page made after a stop (tests only; the program makes none) runs again.
    g_bStopLedThreads = false;
    // The newest page is the one SuspendWorkerThreads stops; the destructor clears it only while
    // it still points here.
    g_pLedPage = this;
    CreateControls();
    // Single shot: OnTimer stops each timer, starts its worker and only then starts the timer
    // again, so ticks never queue up.
    m_watchTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    ConnectPollTimer(m_watchTimer, [this] { OnTimer(IDT_LED_WISP_WATCH); });
    ConnectPollTimer(m_pollTimer, [this] { OnTimer(IDT_LED_POLL); });
}

// The timers stop first so that no tick starts a worker during the joins. Each worker's pass
// captures this page, so every worker is joined before the page goes.
CMainBoardLEDDlg::~CMainBoardLEDDlg()
{
    // The workers read this page and the board: they end first.
    m_watchTimer.stop();
    m_pollTimer.stop();
    for (auto& worker : m_workers) worker->StopAndJoin();
    if (g_pLedPage == this) g_pLedPage = nullptr;
}

void CMainBoardLEDDlg::CreateControls()
{
    // The page's size in template units; every control below is placed through the same
    // conversion.
    resize(TemplateRect(0, 0, 388, 276).size());
    auto* title = new CLabel(this, IDC_TITLE);
    title->setGeometry(TemplateRect(8, 4, 120, 14));
    title->SetText(QStringLiteral("LED"));
    SetDlgItem(IDC_TITLE, title);
    for (const Control& c : kRowLabels) {
        auto* label = new CLabel(this, c.id);
        label->setGeometry(TemplateRect(c.x, c.y, c.width, c.height));
        label->SetText(QString::fromLatin1(c.caption)).SetTextColor(kSkinWhite).SetFontSize(8);
        SetDlgItem(c.id, label);
    }
    // Creates a skin button at its template place, registers it under its id and routes its clicks
    // to OnCommand.
    auto button = [this](const Control& c, bool checkable) {
        auto* b = new CxSkinButton(this, c.id);
        b->setGeometry(TemplateRect(c.x, c.y, c.width, c.height));
        b->SetCheckButton(checkable);
        SetDlgItem(c.id, b);
        ConnectCommand(b, c.id);
        return b;
    };
    for (const Control& c : kSwitches) button(c, true);
    for (const Control& c : kButtons) button(c, false);
    // Marker k from 0 to 7 is a 14 by 14 marker placed every 15 units from y 42 (k = 7 sits at y
    // 147). Markers 8 and 9 are 10 by 10 and sit at y 185 and 197.
    for (int k = 0; k < 10; ++k) {
        const bool big = k < 8;
        // The two small markers sit below the VTT Phase button, which covers
        // the place right under the column.
        const Control c{kChipChecks[k], 345, big ? 42 + 15 * k : 185 + 12 * (k - 8), big ? 14 : 10, big ? 14 : 10, nullptr};
        button(c, true);
    }
    for (const Control& c : kPictures) {
        auto* picture = new CPicture(this, c.id);
        picture->setGeometry(TemplateRect(c.x, c.y, c.width, c.height));
        SetDlgItem(c.id, picture);
    }
    // The buttons lie over the drawing's pictures.
    for (const Control& c : kButtons) GetDlgItem(c.id)->raise();
    // The HD picture shows a slot picture within its lamp's place.
    Picture(IDC_HD_LAMP)->SetFitted(true);
    // Shown only on board 5109; ArrangeBoardPictures sets its visibility.
    auto* chipLabel = new CLabel(this, IDC_CHIP_LABEL);
    chipLabel->setGeometry(TemplateRect(242, 125, 40, 10));
    chipLabel->SetText(QStringLiteral("ALC889")).SetTextColor(RGB(255, 255, 0));
    SetDlgItem(IDC_CHIP_LABEL, chipLabel);
    // Save and Load get template positions here; InitSkins later places them again in pixels.
    auto* save = new CxSkinButton(this, IDC_SAVE);
    auto* load = new CxSkinButton(this, IDC_LOAD);
    save->setGeometry(TemplateRect(280, 246, 50, 20));
    load->setGeometry(TemplateRect(334, 246, 50, 20));
    SetDlgItem(IDC_SAVE, save);
    SetDlgItem(IDC_LOAD, load);
    ConnectCommand(save, IDC_SAVE);
    ConnectCommand(load, IDC_LOAD);
    // Hidden in the template.
    for (int id : {IDC_QUICKPAD_LABEL, IDC_QUICKPAD, IDC_AUDIO_LABEL, IDC_AUDIO, IDC_QUICKPAD_BUTTON})
        GetDlgItem(id)->hide();
    // The phase lamps stay hidden unless a board's switch layout is not full and asks for them
    // through its phaseLamps count.
    for (int id : kPhaseLamps) GetDlgItem(id)->hide();
}

// The order matters. BuildPictureLists fills the file lists that ArrangeBoardPictures and
// LoadBitmapTables index. ALL's check is read straight from the board before StartTimers lets any
// timer worker run.
bool CMainBoardLEDDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    SetBackground();
    InitSkins();
    BuildPictureLists();
    ArrangeSwitches();
    ArrangeBoardPictures();
    LoadBitmapTables();
    g_hWispEnableBitmap = power_page::LoadBitmap(QStringLiteral("Image\\OC Wisp_Enable.bmp"));
    g_hWispDisableBitmap = power_page::LoadBitmap(QStringLiteral("Image\\OC Wisp_Disable.bmp"));
    SetCheck(IDC_ALL, AllGroupsReportChecked(*g_pBoard));
    StartTimers();
    return true;
}

// Any vendor string other than "INTEL" keeps the AMD picture. Intel boards choose by chipset
// (X58), then by board id (5119, 51197), then fall back to the plain picture.
void CMainBoardLEDDlg::SetBackground()
{
    Mainboard* board = g_pBoard;
    QString file = QStringLiteral("Image\\Default\\LEDAMD.bmp");
    if (board->GetInfoString(0) == "INTEL") {
        if (board->GetInfoString(2) == "X58") file = QStringLiteral("Image\\Default\\LEDX58.bmp");
        else if (OneOf(board->GetBoardId(), {5119, 51197})) file = QStringLiteral("Image\\Default\\LEDINTEL2RAM.bmp");
        else file = QStringLiteral("Image\\Default\\LED.bmp");
    }
    LoadBackground(nullptr, file);
    // Disarmed: the first reading of the wisp button as on arms the watch again and shows the
    // disable picture.
    m_bWispWatchArmed = false;
}

void CMainBoardLEDDlg::InitSkins()
{
    // Board 5134 shows IOH and QPI pictures in place of the PCH and VTT ones, under the same
    // buttons.
    const bool ioh = g_pBoard->GetBoardId() == 5134;
    // The skin takes default, down, over and disabled pictures; the default picture doubles as the
    // disabled one.
    auto pictureButton = [this](int id, const QString& name) {
        Button(id)->SetSkin(kLed + name + "_Default.bmp", kLed + name + "_Down.bmp", kLed + name + "_Over.bmp",
                            kLed + name + "_Default.bmp");
    };
    pictureButton(IDC_CPU_BUTTON, QStringLiteral("CPU_Phase_LED"));
    pictureButton(IDC_DDR_BUTTON, QStringLiteral("DDR_Phase_LED"));
    pictureButton(IDC_SLOT_BUTTON, QStringLiteral("SLOT_LED"));
    pictureButton(IDC_PCH_BUTTON, ioh ? QStringLiteral("IOH_Phase_LED") : QStringLiteral("PCH_Phase_LED"));
    pictureButton(IDC_HD_BUTTON, QStringLiteral("HD_LED"));
    pictureButton(IDC_VTT_BUTTON, ioh ? QStringLiteral("QPI_Phase_LED") : QStringLiteral("VTT_Phase_LED"));

    Label(IDC_TITLE)->SetFontBold(true).SetTextColor(kSkinGreen);

    const QString save = QStringLiteral("Image\\Default\\BN_Save\\Save");
    const QString load = QStringLiteral("Image\\Default\\BN_Load\\Load");
    Button(IDC_SAVE)->SetSkin(save + "_Default.bmp", save + "_Down.bmp", save + "_Over.bmp", save + "_Disable.bmp");
    Button(IDC_LOAD)->SetSkin(load + "_Default.bmp", load + "_Down.bmp", load + "_Over.bmp", load + "_Disable.bmp");
    // Pixel geometry replaces the template placement CreateControls gave these two buttons.
    Button(IDC_SAVE)->setGeometry(420, 400, 76, 34);
    Button(IDC_LOAD)->setGeometry(500, 400, 76, 34);

    const QString on = QStringLiteral("Image\\Default\\BN_Switch\\Turn On(Default).bmp");
    const QString off = QStringLiteral("Image\\Default\\BN_Switch\\Turn Off(Default).bmp");
    // Each switch shows the on picture as default, over and disabled, and the off picture in the
    // down place.
    for (int id : {IDC_HD, IDC_QUICKPAD, IDC_ALL, IDC_CPU, IDC_VTT, IDC_PCH, IDC_DDR, IDC_SLOT, IDC_AUDIO})
        Button(id)->SetSkin(on, off, on, on);

    // Big markers k = 0 to 7 use numbers 01 to 08, small markers k = 8 and 9 use 01 and 02 (k -
    // 7). For example k = 8 gives "Chip_S 01.bmp". The checked look comes from the *_Check folder
    // of the same name.
    for (int k = 0; k < 10; ++k) {
        const bool big = k < 8;
        const QString name = big ? QStringLiteral("Chip_B %1.bmp").arg(k + 1, 2, 10, QLatin1Char('0'))
                                 : QStringLiteral("Chip_S %1.bmp").arg(k - 7, 2, 10, QLatin1Char('0'));
        const QString normal = kLed + (big ? "Chip_Big\\" : "Chip_Small\\") + name;
        const QString checked = kLed + (big ? "Chip_Big_Check\\" : "Chip_Small_Check\\") + name;
        Button(kChipChecks[k])->SetSkin(normal, checked, normal, normal);
    }
}

// The order of each list is the index the rest of the page uses. The lamp list follows the kinds
// kBlue to kWhite2, the digit list runs 0 to 8, the slot list matches SlotKind 0 to 3 plus the two
// sound-card entries 4 and 5, and the port list matches PortKind 0 to 8.
void CMainBoardLEDDlg::BuildPictureLists()
{
    for (const char* name : {"Led_Blue", "Led_White", "Led_Green", "Led_Blue_2", "Led_White_2"})
        m_vecLedFiles.push_back(kLed + QString::fromLatin1(name) + ".bmp");
    for (int d = 0; d <= 8; ++d) m_vecDigitFiles.push_back(kLed + QStringLiteral("Number\\%1.bmp").arg(d));
    for (const char* name : {"pci", "pcie_long", "pcie_short", "pcie_vga", "pcie_short_soundcard_lighton",
                             "pcie_short_soundcard_lightoff"})
        m_vecSlotFiles.push_back(QStringLiteral("Image\\Default\\Leafwatt\\PCI\\") + QString::fromLatin1(name) + ".bmp");
    for (const char* name : {"PortRJ45", "PortFiber", "PortUSBHub", "PortKeyMos", "PortAudio", "PortUSB", "PortUSBSATA",
                             "PortMS", "PortDSub"})
        m_vecPortFiles.push_back(QStringLiteral("Image\\Default\\Leafwatt\\BackView\\") + QString::fromLatin1(name) +
                                 ".bmp.");
    // The template's slots: a long, a shorter and a short slot.
    for (int i = 0; i < 7; ++i) SetPictureFile(kSlotPictures[i], m_vecSlotFiles[static_cast<std::size_t>(kTemplateSlots[i])]);
}

// The board version is detected only for boards that need it, since detection talks to the board.
// A full layout leaves every control's visibility as the template made it; moves and captions
// apply in both cases.
void CMainBoardLEDDlg::ArrangeSwitches()
{
    Mainboard* board = g_pBoard;
    const int id = board->GetBoardId();
    const int version = SwitchLayoutNeedsVersion(id) ? board->DetectBoardVersion() : 0;
    const SwitchLayout layout = SwitchLayoutFor(id, version);
    // Not full: each row, picture button and lamp is visible exactly when the layout lists it, and
    // the chip markers are all hidden. buttonsDisabled only ever disables and never enables again.
    if (!layout.full) {
        auto listed = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
        for (const SwitchRow& row : kRows) {
            const bool shown = listed(layout.rows, row.sw);
            GetDlgItem(row.label)->setVisible(shown);
            GetDlgItem(row.sw)->setVisible(shown);
        }
        for (int button : kPictureButtons) {
            GetDlgItem(button)->setVisible(listed(layout.buttons, button));
            if (layout.buttonsDisabled) GetDlgItem(button)->setEnabled(false);
        }
        for (int lamp : kLamps) GetDlgItem(lamp)->setVisible(listed(layout.lamps, lamp));
        for (int k = 0; k < 8; ++k) GetDlgItem(kPhaseLamps[k])->setVisible(k < layout.phaseLamps);
        for (int chip : kChipChecks) GetDlgItem(chip)->hide();
        if (layout.hideWispPicture) GetDlgItem(IDC_WISP_PICTURE)->hide();
    }
    for (const Move& move : layout.moves)
        GetDlgItem(move.id)->setGeometry(move.rect.x, move.rect.y, move.rect.width, move.rect.height);
    for (const Caption& caption : layout.captions) {
        // A board's caption too long for the row even when drawn small
        // starts further left, in the page's free margin.
        CLabel* label = Label(caption.id);
        label->SetText(QString::fromStdString(caption.text));
        // Built from the top-left and bottom-right corners, the new rectangle keeps the label's
        // right and bottom edges and only extends its left edge into the margin.
        const QFont smallest = FittingFont(label->font(), label->text(), label->width());
        if (QFontMetrics(smallest).horizontalAdvance(label->text()) > label->width())
            label->setGeometry(QRect(QPoint(TemplateRect(kCaptionMargin, 0, 0, 0).x(), label->y()),
                                     label->geometry().bottomRight()));
    }
}

// Slot kinds replace the template bitmaps for at most seven slots; a shorter list leaves the later
// slots as the template drew them. PackPorts gives one move per port, and move k takes port k's
// kind and place. Port pictures beyond the list keep their template bitmap and place.
void CMainBoardLEDDlg::ArrangeBoardPictures()
{
    Mainboard* board = g_pBoard;
    GetDlgItem(IDC_CHIP_LABEL)->setVisible(board->GetBoardId() == 5109);
    const int id = board->GetBoardId();
    const int version = PictureLayoutNeedsVersion(id) ? board->DetectBoardVersion() : 0;
    const PictureLayout layout = PictureLayoutFor(id, version);
    if (!layout.keepTemplateSlots) {
        for (std::size_t i = 0; i < 7 && i < layout.slotKinds.size(); ++i) {
            const int kind = layout.slotKinds[i];
            if (kind == kNoSlot) GetDlgItem(kSlotPictures[i])->hide();
            else SetPictureFile(kSlotPictures[i], m_vecSlotFiles[static_cast<std::size_t>(kind)]);
        }
    }
    // Example: ports {kPortRJ45, kPortUSB} give two moves, for pictures 1288 and 1289, packed
    // leftward from x = 580 at their kinds' sizes.
    const std::vector<Move> moves = PackPorts(layout.ports);
    for (std::size_t k = 0; k < moves.size(); ++k) {
        SetPictureFile(moves[k].id, m_vecPortFiles[static_cast<std::size_t>(layout.ports[k])]);
        GetDlgItem(moves[k].id)->setGeometry(moves[k].rect.x, moves[k].rect.y, moves[k].rect.width, moves[k].rect.height);
    }
    // An empty caption keeps the Slot row's template caption.
    if (!layout.slotCaption.empty()) Label(IDC_SLOT_LABEL)->SetText(QString::fromStdString(layout.slotCaption));
}

// A file that does not load leaves the picture's current bitmap in place and returns false; the
// callers here go on either way.
bool CMainBoardLEDDlg::SetPictureFile(int control, const QString& file)
{
    const Bitmap bitmap = power_page::LoadBitmap(file);
    if (bitmap.IsNull()) return false;
    Picture(control)->SetBitmap(bitmap);
    return true;
}

// Each table takes the first entries of its file list, one for each table slot; BuildPictureLists
// makes exactly 5 lamp, 6 slot and 9 digit files, so it must run first.
void CMainBoardLEDDlg::LoadBitmapTables()
{
    for (std::size_t i = 0; i < g_hLedBitmaps.size(); ++i) g_hLedBitmaps[i] = power_page::LoadBitmap(m_vecLedFiles[i]);
    for (std::size_t i = 0; i < g_hSlotBitmaps.size(); ++i) g_hSlotBitmaps[i] = power_page::LoadBitmap(m_vecSlotFiles[i]);
    for (std::size_t i = 0; i < g_hDigitBitmaps.size(); ++i)
        g_hDigitBitmaps[i] = power_page::LoadBitmap(m_vecDigitFiles[i]);
}

// Does nothing once StopTimers has cleared m_bTimers; each interval is read as the timer starts.
void CMainBoardLEDDlg::StartTimers()
{
    if (!m_bTimers) return;
    m_watchTimer.start(s_watchMs.load());
    m_pollTimer.start(s_pollMs.load());
}

// Reads the atomic stored check, so worker passes can call it; ids without an entry read as
// unchecked.
bool CMainBoardLEDDlg::Check(int id) const
{
    const auto it = m_checks.find(id);
    return it != m_checks.end() && it->second.load();
}

// Updates the stored check when the id has one, and the button's look when Button finds a button
// for the id.
void CMainBoardLEDDlg::SetCheck(int id, bool checked)
{
    const auto it = m_checks.find(id);
    if (it != m_checks.end()) it->second = checked;
    if (CxSkinButton* button = Button(id)) button->setChecked(checked);
}

bool CMainBoardLEDDlg::AnyWorkerRunning() const
{
    return std::any_of(m_workers.begin(), m_workers.end(), [](const auto& worker) { return worker->Running(); });
}

// ---- Commands ----

bool CMainBoardLEDDlg::OnCommand(int id)
{
    // A click has toggled a switch: the page's check follows it first.
    if (m_checks.count(id) != 0) m_checks.at(id) = Button(id)->isChecked();
    // Chip marker clicks, and the selection commands ID_LED_SELECTED_FIRST + k for k from 0 to 9,
    // are handled before the switch; for example ID_LED_SELECTED_FIRST + 3 leaves marker 3 as the
    // only one checked.
    for (int k = 0; k < 10; ++k) {
        if (id == kChipChecks[k]) {
            OnChipCheck(k);
            return true;
        }
        if (id == ID_LED_SELECTED_FIRST + k) {
            OnShowChip(k);
            return true;
        }
    }
    switch (id) {
    case IDC_ALL: OnAllLed(); return true;
    case IDC_CPU: OnCpuPhaseLed(); return true;
    case IDC_VTT: OnVttPhaseLed(); return true;
    case IDC_DDR: OnDdrPhaseLed(); return true;
    case IDC_PCH: OnPchPhaseLed(); return true;
    case IDC_SLOT: OnSlotLed(); return true;
    // HdLedSteps writes the opposite of what the board reports, not of the switch; before is used
    // only if the write fails.
    case IDC_HD:
        // The click has turned the switch: the board held the other position.
        StartWorker(kHd, 10, [this, before = !Check(IDC_HD)](LedView& view) { HdLedSteps(view, before); });
        return true;
    // The HD picture button does not toggle the switch, so the switch's current check is the
    // earlier position.
    case IDC_HD_BUTTON: OnHdLed(); return true;
    case IDC_CPU_BUTTON: OnCpuPhaseButton(); return true;
    case IDC_VTT_BUTTON: OnVttPhaseButton(); return true;
    case IDC_DDR_BUTTON: OnDdrPhaseButton(); return true;
    case IDC_PCH_BUTTON: OnPchPhaseButton(); return true;
    case IDC_SLOT_BUTTON: OnSlotButton(); return true;
    // The page's own switch was toggled by the click, so the earlier position is its inverse; the
    // picture button on the next case passes the check unchanged.
    case IDC_QUICKPAD: SwitchQuickpad(!Check(IDC_QUICKPAD)); return true;  // turned by the click
    case IDC_QUICKPAD_BUTTON: OnQuickpadSwitch(); return true;
    case IDC_AUDIO: OnAudioCardCheck(); return true;
    case ID_LED_REFRESH: OnLedRefresh(); return true;
    case IDC_SAVE: SaveLedFile(); return true;
    case IDC_LOAD: LoadLedFile(); return true;
    default: return TStackedPage::OnCommand(id);
    }
}

// AllLedSteps reads ALL's check when its pass runs, so whoever starts it must set the check first,
// as LoadLedFile does through InvertAndStart.
void CMainBoardLEDDlg::OnAllLed()
{
    // ALL has just been turned from the position it showed.
    StartWorker(kAll, 10, [this, before = !Check(IDC_ALL)](LedView& view) { AllLedSteps(view, before); });
}

void CMainBoardLEDDlg::OnCpuPhaseLed()
{
    // The worker writes the inverse of the CPU switch's check as it is when the pass runs.
    StartSwitchWorker(kCpu, &Mainboard::SetCpuPhaseLed, IDC_CPU, &CMainBoardLEDDlg::ShowCpuPhaseState);
}

void CMainBoardLEDDlg::OnVttPhaseLed()
{
    StartSwitchWorker(kVtt, &Mainboard::SetVttPhaseLed, IDC_VTT, &CMainBoardLEDDlg::ShowVttPhaseState);
}

void CMainBoardLEDDlg::OnDdrPhaseLed()
{
    StartSwitchWorker(kDdr, &Mainboard::SetDdrPhaseLed, IDC_DDR, &CMainBoardLEDDlg::ShowDdrPhaseState);
}

void CMainBoardLEDDlg::OnPchPhaseLed()
{
    StartSwitchWorker(kPch, &Mainboard::SetPchPhaseLed, IDC_PCH, &CMainBoardLEDDlg::ShowPchPhaseState);
}

void CMainBoardLEDDlg::OnSlotLed()
{
    StartSwitchWorker(kSlot, &Mainboard::SetSlotLed, IDC_SLOT, &CMainBoardLEDDlg::ShowSlotState);
}

void CMainBoardLEDDlg::OnHdLed()
{
    StartWorker(kHd, 10, [this, before = Check(IDC_HD)](LedView& view) { HdLedSteps(view, before); });
}
// The refresh waits up to 30 ms for its hardware turn; the other workers wait 10.
void CMainBoardLEDDlg::OnLedRefresh() { StartWorker(kRefresh, 30, [this](LedView& view) { RefreshSteps(view); }); }

void CMainBoardLEDDlg::OnSetActive()
{
    // The LEDs may have changed while the page was not shown (another run,
    // the BIOS, a file): every show reads them afresh.
    StartWorker(kShow, 10, [this](LedView& view) { ShowSteps(view); });
}

// The check is flipped before the worker starts because the worker writes from Check(id) and
// captures the old position as before. Example: CPU checked becomes unchecked, so
// SetCpuPhaseLed(true) is written; if it fails, the switch is held back at checked.
void CMainBoardLEDDlg::InvertAndStart(int id, void (CMainBoardLEDDlg::*start)())
{
    SetCheck(id, !Check(id));
    (this->*start)();
}

void CMainBoardLEDDlg::OnCpuPhaseButton() { InvertAndStart(IDC_CPU, &CMainBoardLEDDlg::OnCpuPhaseLed); }
void CMainBoardLEDDlg::OnVttPhaseButton() { InvertAndStart(IDC_VTT, &CMainBoardLEDDlg::OnVttPhaseLed); }
void CMainBoardLEDDlg::OnDdrPhaseButton() { InvertAndStart(IDC_DDR, &CMainBoardLEDDlg::OnDdrPhaseLed); }
void CMainBoardLEDDlg::OnPchPhaseButton() { InvertAndStart(IDC_PCH, &CMainBoardLEDDlg::OnPchPhaseLed); }
void CMainBoardLEDDlg::OnSlotButton() { InvertAndStart(IDC_SLOT, &CMainBoardLEDDlg::OnSlotLed); }

void CMainBoardLEDDlg::OnQuickpadSwitch() { SwitchQuickpad(Check(IDC_QUICKPAD)); }

// The board's own quickpad state is read and flipped whatever the switch shows. before is the
// position to hold when the write fails.
void CMainBoardLEDDlg::SwitchQuickpad(bool before)
{
    // The page's workers read the switches too: in the GUI thread's turn, now
    // or once the hardware is free. A write that did not land is told once
    // the turn is over.
    frame::RunInGuiTurn(this, [this, before, told = frame::HoldWriteOutcome()] {
        Mainboard* board = g_pBoard;
        LedView view;
        // A reading of 0 (off, as ShowQuickpadState shows it) writes on; any other reading writes
        // off.
        const bool on = board->GetQuickpadSwitch() == 0;
        const WriteCheck check;
        board->SetQuickpadSwitch(on);
        if (check.Landed()) {
            view.held.emplace_back(IDC_QUICKPAD, on);
        } else {
            view.failed.emplace_back(IDC_QUICKPAD, check.Unknown());
            view.held.emplace_back(IDC_QUICKPAD, before);
        }
        // Read back while the driver serves.
        if (platform::driver::DriverLost()) {
            view.read = false;
        } else {
            const frame::ReadCheck read;
            ShowQuickpadState(view);
            view.read = read.Read();
        }
        // With no failed write, the view is applied at once, in this GUI turn; otherwise it waits
        // to be posted with the failed-write notice held by told.
        if (view.failed.empty()) ApplyView(view);
        else frame::PostWriteOutcome(this, told, [this, view] { ApplyView(view); });
    });
}

void CMainBoardLEDDlg::OnAudioCardCheck()
{
    // Only the picture changes; the board is not written. A checked audio switch shows the
    // light-off card and an unchecked one the light-on card.
    SetPictureFile(kSlotPictures[6], m_vecSlotFiles[Check(IDC_AUDIO) ? kSoundCardLightOff : kSoundCardLightOn]);
}

void CMainBoardLEDDlg::ClearChipChecks()
{
    for (int chip : kChipChecks) Button(chip)->setChecked(false);
}

// For k from 0 to 6 every marker is cleared, the clicked one included, before the command goes to
// the parent; markers 7 to 9 leave the others as they are. OnShowChip, reached by the command
// ID_LED_SELECTED_FIRST + k, checks the single marker k.
void CMainBoardLEDDlg::OnChipCheck(int k)
{
    if (k < 7) ClearChipChecks();
    SendCommandToParent(ID_LED_SELECTED_FIRST + k);
}

void CMainBoardLEDDlg::OnShowChip(int k)
{
    ClearChipChecks();
    Button(kChipChecks[k])->setChecked(true);
}

// Each tick starts its worker, then re-arms its timer unless the page is stopped. m_starts counts
// a tick only when the worker actually started.
void CMainBoardLEDDlg::OnTimer(int id)
{
    if (id == IDT_LED_POLL) {
        m_pollTimer.stop();
        StartWorker(kPoll, 10, [this](LedView& view) { ShowCpuPhaseState(view); });
        if (!g_bStopLedThreads && m_bTimers) m_pollTimer.start(s_pollMs.load());
        return;
    }
    if (id != IDT_LED_WISP_WATCH) return;
    m_watchTimer.stop();
    // The refresh reads the one-button switch too, where the board is
    // watched: what it read is watched once it is drawn.
    StartWorker(kRefresh, 30, [this](LedView& view) {
        RefreshSteps(view);
        Mainboard* board = g_pBoard;
        // Boards in this list do not read the wisp button, so wispOff stays empty and ApplyView
        // leaves the watch alone.
        if (!OneOf(board->GetBoardId(), {5101, 5104, 5105, 5106, 5107, 5108, 5119, 5120, 5123, 5124, 5126, 5128,
                                         5129, 5132, 5135, 51197, 51201, 51232}))
            view.wispOff = board->IsOCWispButtonOff();
    });
    if (!g_bStopLedThreads && m_bTimers) m_watchTimer.start(s_watchMs.load());
}

// A two-state watch: an on reading arms it and shows the disable picture. The first off reading
// while armed shows the enable picture, disarms and shows the message. Readings of on, off, off
// give one message; another message needs an on reading first.
void CMainBoardLEDDlg::WatchWisp(bool off)
{
    if (off) {
        if (m_bWispWatchArmed) {
            Picture(IDC_WISP_PICTURE)->SetBitmap(g_hWispEnableBitmap);
            m_bWispWatchArmed = false;
            platform::ui::MessageBox(kWispMessage, platform::ui::kOk);
        }
    } else if (!m_bWispWatchArmed) {
        m_bWispWatchArmed = true;
        Picture(IDC_WISP_PICTURE)->SetBitmap(g_hWispDisableBitmap);
    }
}

// With m_bTimers false, neither OnTimer nor StartTimers starts a timer again.
void CMainBoardLEDDlg::StopTimers()
{
    m_bTimers = false;
    m_watchTimer.stop();
    m_pollTimer.stop();
}

// The flag is set first so that no new pass starts. Every worker is asked to stop before any is
// joined, so they wind down together rather than one by one. The page stays registered.
void CMainBoardLEDDlg::SuspendWorkerThreads()
{
    g_bStopLedThreads = true;
    CMainBoardLEDDlg* page = g_pLedPage;
    if (!page) return;
    page->m_watchTimer.stop();
    page->m_pollTimer.stop();
    for (auto& worker : page->m_workers) worker->RequestStop();
    for (auto& worker : page->m_workers) worker->Join();
}

// ---- Settings file ----

namespace {

// The file dialogs of Save and Load.
platform::ui::FileDialogRequest LedFileRequest(bool save)
{
    return platform::ui::SettingsFileRequest(save, "*.led(LED Config File)|*.led||", "led", "*.led");
}

}  // namespace

// One line per row of kRows, in order: -1 for a hidden switch, 1 checked, 0 unchecked. For example
// a full board with everything checked but HD saves 1,1,1,1,1,1,0.
void CMainBoardLEDDlg::SaveLedFile()
{
    const auto path = platform::ui::FileDialog(LedFileRequest(true));
    if (!path) return;
    std::vector<long> values;
    for (const SwitchRow& row : kRows) values.push_back(Button(row.sw)->isHidden() ? -1 : (Check(row.sw) ? 1 : 0));
    if (!platform::process::SaveIntLines(*path, values)) platform::ui::ReportUnsavedFile(*path);
}

// Line i of the file belongs to kRows[i]; only as many lines as kRows has are read. A switch that
// differs from the file is turned as its picture button would turn it. HD goes through OnHdLed,
// which flips the board's state, and ALL through InvertAndStart.
void CMainBoardLEDDlg::LoadLedFile()
{
    const auto path = platform::ui::FileDialog(LedFileRequest(false));
    if (!path) return;
    const auto file = platform::process::IntLines::Load(*path);
    if (!file) {
        platform::ui::ReportUnreadableFile(*path);
        return;
    }
    // Collects every value outside 0 to 1 with its row's caption, so that they are reported
    // together once the loop ends.
    frame::OutOfRangeValues outOfRange;
    for (std::size_t line = 0; line < std::size(kRows); ++line) {
        const auto value = file->At(line);
        // A hidden switch (-1), a negative or unreadable line leaves the switch alone.
        if (!value || *value < 0) continue;
        const int sw = kRows[line].sw;
        // A switch this board hides is never set from a file (one saved on another board, say).
        if (Button(sw)->isHidden()) continue;
        // A switch has two states, 0 and 1: any other value is left out and named.
        if (!outOfRange.Check(*value, 0, 1, frame::ShownName(*Label(kRows[line].label)))) continue;
        const bool wanted = *value == 1;
        // A switch already in the wanted position starts no worker, so loading a file equal to the
        // page writes nothing.
        if (wanted == Check(sw)) continue;
        switch (sw) {
        case IDC_ALL: InvertAndStart(IDC_ALL, &CMainBoardLEDDlg::OnAllLed); break;
        case IDC_CPU: OnCpuPhaseButton(); break;
        case IDC_VTT: OnVttPhaseButton(); break;
        case IDC_DDR: OnDdrPhaseButton(); break;
        case IDC_PCH: OnPchPhaseButton(); break;
        case IDC_SLOT: OnSlotButton(); break;
        case IDC_HD: OnHdLed(); break;
        default: break;
        }
    }
    outOfRange.Report();
}

// ---- Workers ----

void CMainBoardLEDDlg::StartWorker(Worker worker, std::uint32_t waitMs, std::function<void(LedView&)> steps)
{
    // Once the page is stopped, a command or tick starts no pass.
    if (g_bStopLedThreads) return;
    // A switch's write is told before the driver's loss is.
    const bool writes = worker != kRefresh && worker != kShow && worker != kPoll;
    const bool started = m_workers[worker]->Start([this, waitMs, steps = std::move(steps),
                                                   told = writes ? frame::HoldWriteOutcome() : nullptr](frame::WorkerThread& thread) {
        LedView view;
        {
            // The turn waits up to waitMs for the hardware; without it the pass ends and posts
            // nothing, so the page keeps what it shows.
            frame::HardwareTurn turn(waitMs, &thread);
            if (!turn) return;
            // A chip that did not answer (silent, or the driver gone) leaves
            // the page as it was: nothing of this pass is drawn.
            const frame::ReadCheck read;
            steps(view);
            if (!read.Read()) view.read = false;
        }
        // A switch not written is named, after the driver's loss too; a
        // reading alone is dropped then.
        if (view.failed.empty()) platform::ui::PostToGui(this, [this, view] { ApplyView(view); });
        else frame::PostWriteOutcome(this, told, [this, view] { ApplyView(view); });
    });
    // m_starts counts, per worker, the passes that actually started.
    if (started) ++m_starts[worker];
}

// The switch's check is read when the pass runs. For example CPU checked writes
// SetCpuPhaseLed(false), the LEDs on. A landed write holds the switch at wanted and reads that
// group back. A failed one names the switch, holds it at before and reads every group back.
void CMainBoardLEDDlg::StartSwitchWorker(Worker worker, void (Mainboard::*set)(bool), int id,
                                         void (CMainBoardLEDDlg::*show)(LedView&))
{
    // The group's output is the inverse of its switch: 1 (off) while unchecked.
    StartWorker(worker, 10, [this, set, id, show, before = !Check(id)](LedView& view) {
        const bool wanted = Check(id);
        const WriteCheck check;
        (g_pBoard->*set)(!wanted);
        if (check.Landed()) {
            view.held.emplace_back(id, wanted);
            (this->*show)(view);
            return;
        }
        view.failed.emplace_back(id, check.Unknown());
        view.held.emplace_back(id, before);
        ReadBackAfterFailedWrite(view);
    });
}

// view.read records whether the chips answered the read-back; ApplyView draws what was read only
// when it is true.
void CMainBoardLEDDlg::ReadBackAfterFailedWrite(LedView& view)
{
    // Once the driver is lost nothing is read: what the board is known to hold is shown.
    if (platform::driver::DriverLost()) {
        view.read = false;
        return;
    }
    // Every switch as the chips hold them.
    const frame::ReadCheck read;
    ShowSteps(view);
    view.read = read.Read();
}

// Held positions are set first, so that read states drawn by DrawView override them where the
// chips answered. Enabling and the wisp watch follow. Failed writes are reported last, as one
// notice.
void CMainBoardLEDDlg::ApplyView(const LedView& view)
{
    // A switch written shows what the board is known to hold now; what was
    // read of the chips, where it was read, is the board itself. What could
    // not be read is not drawn: the page keeps what it shows.
    for (const auto& [id, checked] : view.held) SetCheck(id, checked);
    if (view.read) DrawView(view);
    for (int id : view.enable) GetDlgItem(id)->setEnabled(true);
    if (view.read && view.wispOff) WatchWisp(*view.wispOff);
    // A switch whose write did not land is named.
    frame::FailedWrites failed;
    for (const auto& [sw, unknown] : view.failed) {
        // The switch's index in kSwitches picks its caption label in kRowLabels; an id not found
        // there is left out of the notice.
        const auto row = std::find_if(std::begin(kSwitches), std::end(kSwitches), [sw](const Control& c) { return c.id == sw; });
        if (row != std::end(kSwitches))
            failed.AddFailed(frame::ShownName(*Label(kRowLabels[row - std::begin(kSwitches)].id)), unknown);
    }
    failed.Report();
}

// Each kind is an index into its shared bitmap table, so the display routines must only put
// entries that exist in those tables.
void CMainBoardLEDDlg::DrawView(const LedView& view)
{
    for (const auto& [id, kind] : view.lamps) Picture(id)->SetBitmap(g_hLedBitmaps[static_cast<std::size_t>(kind)]);
    for (const auto& [id, entry] : view.slotPictures) Picture(id)->SetBitmap(g_hSlotBitmaps[static_cast<std::size_t>(entry)]);
    for (const auto& [id, digit] : view.digits) Picture(id)->SetBitmap(g_hDigitBitmaps[static_cast<std::size_t>(digit)]);
    for (const auto& [id, checked] : view.checks) SetCheck(id, checked);
}

// ALL just checked gives all = true, so each group is written false (on) in kGroups order. Each
// group whose own write landed is held at ALL's position. whole spans all six writes; unless it
// reports them landed, ALL is named failed, held at allBefore and the board is read back.
void CMainBoardLEDDlg::AllLedSteps(LedView& view, bool allBefore)
{
    Mainboard* board = g_pBoard;
    const bool all = Check(IDC_ALL);
    struct Group {
        void (Mainboard::*set)(bool);
        int sw;
    };
    static constexpr Group kGroups[] = {{&Mainboard::SetCpuPhaseLed, IDC_CPU}, {&Mainboard::SetDdrPhaseLed, IDC_DDR},
                                        {&Mainboard::SetSlotLed, IDC_SLOT},    {&Mainboard::SetVttPhaseLed, IDC_VTT},
                                        {&Mainboard::SetPchPhaseLed, IDC_PCH}, {&Mainboard::SetHdLed, IDC_HD}};
    const WriteCheck whole;
    for (const Group& group : kGroups) {
        // A group whose write landed holds ALL's position; the others keep theirs.
        const WriteCheck check;
        (board->*group.set)(!all);
        if (check.Landed()) view.held.emplace_back(group.sw, all);
    }
    // ApplyView enables ALL once this pass is applied, whether or not the writes landed.
    view.enable.push_back(IDC_ALL);
    if (whole.Landed()) return;
    view.failed.emplace_back(IDC_ALL, whole.Unknown());
    view.held.emplace_back(IDC_ALL, allBefore);
    ReadBackAfterFailedWrite(view);
}

// A board reporting 0 (on) is written true (off) and the switch held unchecked; any other reading
// is written on. Unless the driver is lost, the HD state is read back either way.
void CMainBoardLEDDlg::HdLedSteps(LedView& view, bool hdBefore)
{
    // The opposite of the board's HD state, whatever the switch shows.
    const bool off = g_pBoard->GetHdLed() == 0;
    const WriteCheck check;
    g_pBoard->SetHdLed(off);
    if (check.Landed()) {
        view.held.emplace_back(IDC_HD, !off);
    } else {
        view.failed.emplace_back(IDC_HD, check.Unknown());
        view.held.emplace_back(IDC_HD, hdBefore);
    }
    if (platform::driver::DriverLost()) {
        view.read = false;
        return;
    }
    const frame::ReadCheck read;
    ShowHdState(view);
    view.read = read.Read();
}

// The CPU switch is set here only from a 0 or 1 reading, and ALL from every group's report; then
// the CPU lamps and the rest of the groups are read.
void CMainBoardLEDDlg::ShowSteps(LedView& view)
{
    Mainboard* board = g_pBoard;
    const int cpu = board->GetCpuPhaseLed();
    if (cpu == 0 || cpu == 1) view.checks.emplace_back(IDC_CPU, cpu == 0);
    view.checks.emplace_back(IDC_ALL, AllGroupsReportChecked(*board));
    ShowCpuPhaseState(view);
    RefreshSteps(view);
}

// Reads every group except the CPU phase, whose lamps have their own poll, and ALL.
void CMainBoardLEDDlg::RefreshSteps(LedView& view)
{
    ShowDdrPhaseState(view);
    ShowVttPhaseState(view);
    ShowPchPhaseState(view);
    ShowSlotState(view);
    ShowQuickpadState(view);
    ShowHdState(view);
}

// ---- Display routines ----

void CMainBoardLEDDlg::ShowHdState(LedView& view)
{
    const int hd = g_pBoard->GetHdLed();
    view.slotPictures.emplace_back(IDC_HD_LAMP, hd != 0 ? kSlotShort : kSlotLong);
    view.checks.emplace_back(IDC_HD, hd == 0);
}

// Unlike the other groups, 1 means on here. A value other than 0 or 1 leaves the switch as it is.
void CMainBoardLEDDlg::ShowQuickpadState(LedView& view)
{
    const int on = g_pBoard->GetQuickpadSwitch();
    if (on == 1) view.checks.emplace_back(IDC_QUICKPAD, true);
    else if (on == 0) view.checks.emplace_back(IDC_QUICKPAD, false);
}

// Any reading other than 0 counts as off and draws both lamps white. When on, the fixed lamp is
// blue and the mode lamp is blue only for extra phases. With modeOneOnly only mode 1 counts,
// otherwise any nonzero mode does. Example: mode 2 lights the DDR mode lamp but not the VTT one.
void CMainBoardLEDDlg::ShowRailState(LedView& view, const Rail& rail)
{
    Mainboard* board = g_pBoard;
    const int led = (board->*rail.led)();
    if (led == 0) {
        // The group's LEDs are on (the get reports 0): the phase mode says how many lamps light.
        const int mode = (board->*rail.mode)();
        const bool extra = rail.modeOneOnly ? mode == 1 : mode != 0;
        view.lamps.emplace_back(rail.modeLamp, extra ? kBlue : kWhite);
        view.lamps.emplace_back(rail.fixedLamp, kBlue);
    } else {
        view.lamps.insert(view.lamps.end(), {{rail.modeLamp, kWhite}, {rail.fixedLamp, kWhite}});
    }
    view.checks.emplace_back(rail.sw, led == 0);
}

void CMainBoardLEDDlg::ShowDdrPhaseState(LedView& view)
{
    ShowRailState(view, {&Mainboard::GetDdrPhaseLed, &Mainboard::GetDdrPhaseMode, IDC_DDR_LAMP1, IDC_DDR_LAMP2, IDC_DDR, false});
}

void CMainBoardLEDDlg::ShowVttPhaseState(LedView& view)
{
    ShowRailState(view, {&Mainboard::GetVttPhaseLed, &Mainboard::GetVttPhaseMode, IDC_VTT_LAMP1, IDC_VTT_LAMP2, IDC_VTT, true});
}

void CMainBoardLEDDlg::ShowPchPhaseState(LedView& view)
{
    // PCH passes LAMP2 as its mode lamp and LAMP1 as its fixed lamp, the opposite of DDR and VTT.
    ShowRailState(view, {&Mainboard::GetPchPhaseLed, &Mainboard::GetPchPhaseMode, IDC_PCH_LAMP2, IDC_PCH_LAMP1, IDC_PCH, false});
}

// Here 1 is on and lights the lamp; a reading other than 0 or 1 leaves lamp and switch alone. On
// boards 5109 and 5111 the sound card picture follows the slot reading when the codec is found,
// and shows a plain short slot when it is not.
void CMainBoardLEDDlg::ShowSlotState(LedView& view)
{
    Mainboard* board = g_pBoard;
    const int slot = board->GetSlotLed();
    if (slot == 0 || slot == 1) {
        view.lamps.emplace_back(IDC_SLOT_LAMP, slot == 1 ? kBlue : kWhite);  // lit while on
        view.checks.emplace_back(IDC_SLOT, slot == 1);
    }
    if (OneOf(board->GetBoardId(), {5109, 5111})) {
        if (platform::audio::CodecPresent(kAudioCodecVendor, kAudioCodecSubsystem))
            view.slotPictures.emplace_back(kSlotPictures[6], slot == 1 ? kSoundCardLightOn : kSoundCardLightOff);
        else
            view.slotPictures.emplace_back(kSlotPictures[6], kSlotShort);
    }
}

// lamps says how many are drawn: the first four always, the fifth to eighth as lamps reaches 5 to
// 8. lit says how many of them, from the bottom, are blue. A lit outside 0 to 8 draws nothing.
// Example: lamps 6, lit 2 gives two blue, four white and two untouched. Style 2 uses the _2
// bitmaps.
void CMainBoardLEDDlg::ShowCpuPhaseLamps(LedView& view, int lamps, int lit, int style)
{
    if (lit < 0 || lit > 8) return;
    const int blue = style == 2 ? kBlue2 : kBlue;
    const int white = style == 2 ? kWhite2 : kWhite;
    for (int i = 0; i < 8; ++i) {
        const bool set = i < 4 || (i == 4 && lamps >= 5) || (i == 5 && lamps >= 6) || (i == 6 && lamps >= 7) ||
                         (i == 7 && lamps == 8);
        if (set) view.lamps.emplace_back(kPhaseLamps[i], i < lit ? blue : white);
    }
}

// Each board maps its readings to a lamp count and a lit count; a reading outside a branch's cases
// draws nothing. Only the last, digit-showing branch also sets the CPU switch.
void CMainBoardLEDDlg::ShowCpuPhaseState(LedView& view)
{
    Mainboard* board = g_pBoard;
    const int c = std::clamp(board->GetCpuPhaseCount(), 0, 8);
    const int off = board->GetCpuPhaseLed();
    const int id = board->GetBoardId();
    auto lamps = [&](int n, int t) { ShowCpuPhaseLamps(view, n, t, 1); };

    // Lamps are drawn lit (blue) only while the CPU phase LEDs are on: the get
    // reports 0 (1 = off).
    if (id == 5104) {
        // Board 5104 passes the unclamped count, so a count outside 0 to 8 draws nothing.
        if (off == 0) lamps(8, board->GetCpuPhaseCount());
        else lamps(8, 0);
    } else if (OneOf(id, {5105, 5119, 5124, 5126, 5128, 5132, 5135, 51197})) {
        if (off == 0) view.lamps.emplace_back(kPhaseLamps[0], kBlue);
        else if (off == 1) view.lamps.emplace_back(kPhaseLamps[0], kWhite);
    } else if (id == 5106) {
        // A count of 0 or 1 lights one lamp and 2 to 4 light that many; a count of 5 to 8 draws
        // nothing.
        if (off != 0) lamps(4, 0);
        else if (c <= 1) lamps(4, 1);
        else if (c <= 4) lamps(4, c);
    } else if (OneOf(id, {5108, 5115, 5118, 5120, 5125, 5127, 51201})) {
        // A count of 0 lights three of the four lamps; 1 to 4 light that many.
        if (off != 0) lamps(4, 0);
        else if (c == 0) lamps(4, 3);
        else if (c <= 4) lamps(4, c);
    } else if (id == 5112 || id == 5116) {
        // Mode 0 or 1 lights one of six lamps and modes 2 to 6 light that many; other modes draw
        // nothing.
        if (off != 0) {
            lamps(6, 0);
        } else {
            const int m = board->GetCpuPhaseMode();
            if (m == 0 || m == 1) lamps(6, 1);
            else if (m >= 2 && m <= 6) lamps(6, m);
        }
    } else if (id == 5114 || id == 5136) {
        const int m = board->GetCpuPhaseMode();
        if (off != 0) lamps(8, 0);
        else if (m == 0 || m == 1) lamps(8, 1);
        else if (m >= 2 && m <= 8) lamps(8, m);
    } else if (id == 5122) {
        // Readings other than 0 and 1 draw nothing.
        if (off == 1) lamps(4, 0);
        else if (off == 0) lamps(4, 4);
    } else if (id == 5129) {
        const int m = board->GetCpuPhaseMode();
        if (off != 0) lamps(4, 0);
        else if (m == 0) lamps(4, 1);
        else if (m == 1) lamps(4, 4);
    } else if (id == 5133) {
        // Version 1 shows eight lamps and version 2 four, all lit or all white; any other version
        // draws nothing.
        const int version = board->DetectBoardVersion();
        const int n = version == 1 ? 8 : version == 2 ? 4 : 0;
        if (n != 0 && off == 1) lamps(n, 0);
        else if (n != 0 && off == 0) lamps(n, n);
    } else if (id == 5134) {
        // Board 5134 uses the second lamp style; a count of 0 or 1 lights one lamp.
        if (off != 0) ShowCpuPhaseLamps(view, 8, 0, 2);
        else ShowCpuPhaseLamps(view, 8, c <= 1 ? 1 : c, 2);
    } else if (id == 51293) {
        // Mode 0 lights four of the eight lamps and mode 1 all eight.
        const int m = board->GetCpuPhaseMode();
        if (off != 0) lamps(8, 0);
        else if (m == 0) lamps(8, 4);
        else if (m == 1) lamps(8, 8);
    } else {
        // The digit shows the clamped count 0 to 8, an index of the digit table; off shows 0.
        view.digits.emplace_back(IDC_PHASE_DIGIT, off == 0 ? c : 0);
        view.checks.emplace_back(IDC_CPU, off == 0);
    }
}
