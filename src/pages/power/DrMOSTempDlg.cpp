/*
 * Shows the temperatures of the board's chips, each in a box with a digit display, a vertical bar,
 * a unit picture and a check button. A worker thread reads every chip during one hardware turn per
 * pass and posts the values to the GUI thread. There ShowReadings keeps the °C values and draws
 * the bars and digits, and the unit switch redraws the digits from those kept values. A chip
 * button sends a selection command to the parent, which may answer with a show command that checks
 * that chip. A global stop flag and the static page pointer let SuspendWorkerThreads stop the
 * worker and the idle timer from outside.
 */
#include "pages/power/DrMOSTempDlg.h"

#include <QMetaObject>

#include "frame/PageIds.h"
#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "frame/ReadBack.h"
#include "pages/power/PowerPageParts.h"
#include "platform/ui/GuiHandOver.h"

using power_page::TemplateRect;

// Once set, the worker loop ends, StartTempThread starts nothing and the idle timer is not
// restarted. Only the constructor clears it.
std::atomic<bool> g_bStopDrMOSThread{false};

namespace {

// The page that lives, for the static stop operation (GUI thread only).
CDrMOSTempDlg* g_pDrMOSPage = nullptr;

// Box captions, indexed by chip number k.
const char* const kCaptions[CDrMOSTempDlg::kChips] = {
    "DrMOS Temp. 1", "DrMOS Temp. 2", "DrMOS Temp. 3", "DrMOS Temp. 4", "DrMOS Temp. 5",
    "DrMOS Temp. 6", "DrMOS Temp. 7", "DrMOS Temp. 8", "VTT Temp. 1",   "VTT Temp. 2"};

const QString kCelsiusPicture = QStringLiteral("Image\\Default\\Leafwatt\\DRMOS\\C.bmp");
const QString kFahrenheitPicture = QStringLiteral("Image\\Default\\Leafwatt\\DRMOS\\F.bmp");

}  // namespace

CDrMOSTempDlg::CDrMOSTempDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    // A page made after a stop (tests only; the program makes none) runs again.
    g_bStopDrMOSThread = false;
    // The newest page is the one SuspendWorkerThreads stops.
    g_pDrMOSPage = this;
    CreateControls();
    m_idleTimer.setSingleShot(true);
    ConnectPollTimer(m_idleTimer, [this] { OnTimer(IDT_DRMOS_IDLE); });
}

CDrMOSTempDlg::~CDrMOSTempDlg()
{
    m_idleTimer.stop();
    // The worker is joined before the pointer is dropped. The pointer is cleared only if it still
    // names this page, so a newer page stays registered.
    m_worker.StopAndJoin();
    if (g_pDrMOSPage == this) g_pDrMOSPage = nullptr;
}

void CDrMOSTempDlg::CreateControls()
{
    // The chips fill the main window's page area.
    resize(590, 404);
    for (int k = 0; k < kChips; ++k) {
        // Two rows of five boxes.
        const int x = 8 + 76 * (k % 5);
        const int y = 40 + 112 * (k / 5);
        auto* box = new CXPGroupBox(this, BoxId(k));
        box->setGeometry(TemplateRect(x, y, 74, 87));
        box->SetCaption(QString::fromLatin1(kCaptions[k]));
        QFont font = box->font();
        font.setPointSize(8);
        box->setFont(font);
        SetDlgItem(BoxId(k), box);
        auto* digits = new CDigiStatic(this, DigitsId(k));
        digits->setGeometry(TemplateRect(x + 6, y + 44, 27, 32));
        SetDlgItem(DigitsId(k), digits);
        auto* bar = new CBitmapSlider(this, BarId(k));
        bar->setGeometry(TemplateRect(x + 52, y + 12, 17, 68));
        SetDlgItem(BarId(k), bar);
        auto* unit = new CxSkinButton(this, UnitPictureId(k));
        unit->setGeometry(TemplateRect(x + 34, y + 44, 17, 18));
        SetDlgItem(UnitPictureId(k), unit);
        ConnectCommand(unit, UnitPictureId(k));
        auto* chip = new CxSkinButton(this, ChipButtonId(k));
        chip->setGeometry(TemplateRect(x + 6, y + 10, 32, 30));
        chip->SetCheckButton(true);
        SetDlgItem(ChipButtonId(k), chip);
        ConnectCommand(chip, ChipButtonId(k));
    }
    auto* unitSwitch = new CxSkinButton(this, IDC_UNIT_SWITCH);
    unitSwitch->setGeometry(TemplateRect(330, 10, 52, 23));
    unitSwitch->SetCheckButton(true);
    SetDlgItem(IDC_UNIT_SWITCH, unitSwitch);
    ConnectCommand(unitSwitch, IDC_UNIT_SWITCH);
}

bool CDrMOSTempDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    m_bFahrenheit = false;
    StartTempThread();
    InitSkins();
    InitGroupBoxes();
    InitTemperatureBars();
    InitDigitDisplays();
    m_idleTimer.start(static_cast<int>(kPassMs));
    return true;
}

// Read by the worker at each pass, so a change takes effect from the next sleep.
std::atomic<std::uint32_t> CDrMOSTempDlg::s_passMs{CDrMOSTempDlg::kPassMs};

void CDrMOSTempDlg::StartTempThread()
{
    // No worker is started after a stop.
    if (g_bStopDrMOSThread) return;
    m_worker.Start([this](frame::WorkerThread& worker) { TempThreadProc(worker); });
}

void CDrMOSTempDlg::TempThreadProc(frame::WorkerThread& worker)
{
    // Either the global stop flag or the worker's own stop request ends the loop.
    while (!g_bStopDrMOSThread && !worker.StopRequested()) {
        std::array<int, kChips> celsius{};
        bool readAll = false;
        {
            // Another holder's turn: look again after a short sleep, not in a busy loop.
            frame::HardwareTurn turn(kWaitMs, &worker);
            // No hardware turn was granted, so the thread ends here without drawing.
            if (!turn) return;
            // Scoped inside the turn, so it notes whether every chip read in this block succeeded
            // while the turn is still held.
            const frame::ReadCheck read;
            for (int k = 0; k < kChips; ++k) celsius[static_cast<std::size_t>(k)] = g_pBoard->GetMosfetTemperature(k);
            readAll = read.Read();
        }
        // Temperatures a chip did not give are not drawn.
        if (readAll) platform::ui::PostToGui(this, [this, celsius] { ShowReadings(celsius); });
        // Counts every pass, including those whose readings were not drawn.
        ++m_passes;
        // A false result from the sleep ends the thread at once.
        if (!worker.SleepFor(s_passMs.load())) return;
    }
}

void CDrMOSTempDlg::InitSkins()
{
    LoadBackground(nullptr, QStringLiteral("Image\\Default\\Image.bmp"));
    const QString chip = QStringLiteral("Image\\Default\\Leafwatt\\Chip\\");
    for (int k = 0; k < kChips; ++k) {
        CxSkinButton* unit = Button(UnitPictureId(k));
        unit->SetSkin(kCelsiusPicture, kCelsiusPicture, kCelsiusPicture, kCelsiusPicture);
        unit->SetHandCursor();
        CxSkinButton* button = Button(ChipButtonId(k));
        button->SetSkin(chip + "Chip_Default.bmp", chip + "Chip_Click.bmp", chip + "Chip_Over.bmp",
                        chip + "Chip_Disable.bmp");
        button->SetHandCursor();
    }
    const QString c = QStringLiteral("Image\\Default\\BN_Temp\\Switch C.bmp");
    const QString f = QStringLiteral("Image\\Default\\BN_Temp\\Switch F.bmp");
    Button(IDC_UNIT_SWITCH)->SetSkin(c, f, c, c);
    Button(IDC_UNIT_SWITCH)->setToolTip(QStringLiteral("°C / °F"));
}

void CDrMOSTempDlg::InitGroupBoxes()
{
    for (int k = 0; k < kChips; ++k) {
        Box(k)->SetCaptionTextColor(RGB(255, 255, 255));
        Box(k)->SetFontBold(true);
    }
}

void CDrMOSTempDlg::InitTemperatureBars()
{
    for (int k = 0; k < kChips; ++k) {
        CBitmapSlider* bar = Bar(k);
        bar->SetBitmapChannel(QStringLiteral("Image\\Default\\Leafwatt\\DRMOS\\Bar.bmp"), {}, false, 0xFF00FF, false);
        bar->SetBitmapThumb(QStringLiteral("Image\\Default\\Leafwatt\\DRMOS\\Bar_Thumb.bmp"),
                            QStringLiteral("Image\\Default\\Leafwatt\\DRMOS\\Bar_Thumb_Active.bmp"));
        bar->SetVertical(true);
        bar->SetMargin(0, 0, 0, 0);
        bar->SetRange(kBarMin, kBarMax, false);
        bar->SetPos(kBarMax);
        bar->setFocusPolicy(Qt::NoFocus);
        // The bars only display values. They take no focus and ignore the mouse.
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void CDrMOSTempDlg::InitDigitDisplays()
{
    for (int k = 0; k < kChips; ++k) Digits(k)->SetColor(RGB(0x34, 0, 0), RGB(0, 0xFF, 0));
}

QString CDrMOSTempDlg::DigitText(int celsius, bool fahrenheit)
{
    // The range is judged in °C, whichever unit is shown.
    if (celsius < 0 || celsius > 100) return QStringLiteral("-");
    // Integer arithmetic. For example, 37 °C gives 37 * 9 / 5 = 66, plus 32 = 98, and 100 °C gives
    // 212. A value below 0 or above 100 shows "-" in either unit.
    const int shown = fahrenheit ? celsius * 9 / 5 + 32 : celsius;
    return QString::fromStdString(board::Format("%3d", shown));
}

void CDrMOSTempDlg::ShowReadings(const std::array<int, kChips>& celsius)
{
    m_lastCelsius = celsius;
    m_hasReadings = true;
    // A hotter chip gives a lower position. For example, 40 °C sets kBarMax - 40.
    for (int k = 0; k < kChips; ++k) Bar(k)->SetPos(kBarMax - celsius[static_cast<std::size_t>(k)]);
    ShowDigits();
}

void CDrMOSTempDlg::ShowDigits()
{
    // Before the first drawn pass there is nothing to show.
    if (!m_hasReadings) return;
    for (int k = 0; k < kChips; ++k) Digits(k)->SetText(DigitText(m_lastCelsius[static_cast<std::size_t>(k)], m_bFahrenheit));
}

bool CDrMOSTempDlg::OnCommand(int id)
{
    // Each unit picture also switches the unit. The range test requires the chips' picture ids to
    // be consecutive, as are the chip-button ids tested below.
    if (id == IDC_UNIT_SWITCH || (id >= UnitPictureId(0) && id < UnitPictureId(kChips))) {
        OnUnitSwitch();
        return true;
    }
    if (id >= ChipButtonId(0) && id < ChipButtonId(kChips)) {
        OnChipButton(id - ChipButtonId(0));
        return true;
    }
    // The parent's answer to a chip selection, which checks chip k alone.
    if (id >= ID_MOSFET_CLEAR_FIRST && id < ID_MOSFET_CLEAR_FIRST + kChips) {
        OnShowChip(id - ID_MOSFET_CLEAR_FIRST);
        return true;
    }
    return TStackedPage::OnCommand(id);
}

void CDrMOSTempDlg::OnUnitSwitch()
{
    m_bFahrenheit = !m_bFahrenheit;
    Button(IDC_UNIT_SWITCH)->setChecked(m_bFahrenheit);
    const QString& picture = m_bFahrenheit ? kFahrenheitPicture : kCelsiusPicture;
    for (int k = 0; k < kChips; ++k) {
        Button(UnitPictureId(k))->SetSkin(picture, picture, picture, picture);
        Button(UnitPictureId(k))->repaint();
    }
    // From the last readings in °C, not from the bars, which stop at 90 °C.
    ShowDigits();
}

void CDrMOSTempDlg::ClearChipButtons()
{
    for (int k = 0; k < kChips; ++k) Button(ChipButtonId(k))->setChecked(false);
}

void CDrMOSTempDlg::OnChipButton(int k)
{
    // The click does not check the button itself. It stays unchecked until the parent sends the
    // show command back.
    Button(ChipButtonId(k))->setChecked(false);
    SendCommandToParent(ID_MOSFET_SELECTED_FIRST + k);
}

void CDrMOSTempDlg::OnShowChip(int k)
{
    ClearChipButtons();
    Button(ChipButtonId(k))->setChecked(true);
}

void CDrMOSTempDlg::OnTimer(int id)
{
    if (id != IDT_DRMOS_IDLE) return;
    m_idleTimer.stop();
    // The timer is single-shot, so each tick rearms it until a stop.
    if (!g_bStopDrMOSThread) m_idleTimer.start(static_cast<int>(kPassMs));
}

void CDrMOSTempDlg::SuspendWorkerThreads()
{
    // The flag is set first, so a worker ends even when no page is registered.
    g_bStopDrMOSThread = true;
    if (CDrMOSTempDlg* page = g_pDrMOSPage) {
        page->m_idleTimer.stop();
        page->m_worker.StopAndJoin();
    }
}
