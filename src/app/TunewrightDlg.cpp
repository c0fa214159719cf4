#include "app/TunewrightDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "app/AboutDlg.h"
#include "app/ModeFiles.h"
#include "app/PageFactory.h"
#include "board/BoardFactory.h"
#include "board/Mainboard.h"
#include "frame/GuiTurn.h"
#include "frame/ModeWrites.h"
#include "frame/Workers.h"
#include "pages/power/HWMointorDlg.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Ui.h"

namespace {

// The maker's web address (logo button and about box).
constexpr const char* kMakerAddress = "https://www.karvo.com";

struct TemplateControl {
    int id;
    int x, y, width, height;  // dialog units
    bool hidden;
};

// Dialog template 102.
constexpr TemplateControl kTemplate[] = {
    {IDC_PAGE_PLACEHOLDER, 111, 44, 337, 231, true},
    {2100, 13, 47, 96, 11, false}, {2101, 22, 63, 76, 10, false}, {2102, 22, 78, 76, 10, false},
    {2103, 22, 93, 76, 10, false}, {2104, 13, 108, 90, 11, false}, {2105, 22, 124, 76, 10, false},
    {2106, 22, 139, 76, 10, true}, {2107, 22, 153, 76, 10, true}, {2108, 22, 168, 76, 10, true},
    {2109, 13, 181, 90, 11, false}, {2110, 22, 197, 76, 10, false}, {2111, 22, 212, 76, 10, false},
    {2112, 22, 227, 76, 10, false}, {2113, 22, 242, 76, 10, false}, {2114, 22, 257, 76, 10, false},
    {2115, 22, 272, 76, 17, true},
    {IDC_BN_MINIMIZE, 415, 14, 11, 10, false}, {IDC_BN_EXIT, 429, 14, 11, 10, false},
    {IDC_BN_ABOUT, 400, 14, 11, 10, false}, {IDC_BN_LOGO, 208, 301, 50, 14, false},
};

struct FrameSkin {
    int id;
    const char* folder;  // folder and prefix of the four pictures
    QRect rect;          // pixels, client coordinates
};

const FrameSkin kFrameSkins[] = {
    {IDC_BN_MINIMIZE, "Image\\Default\\BN_Min\\Min", QRect(714, 21, 21, 22)},
    {IDC_BN_EXIT, "Image\\Default\\BN_Exit\\Exit", QRect(738, 21, 21, 22)},
    {IDC_BN_LOGO, "Image\\Default\\Karvo LOGO\\Karvo", QRect(360, 523, 116, 36)},
    {IDC_BN_ABOUT, "Image\\Default\\BN_Help\\Help", QRect(690, 21, 21, 22)},
};

struct MenuSkin {
    int id;
    const char* normal;
    const char* pressed;
    const char* disabled;  // nullptr: the normal picture
};

const MenuSkin kMenuSkins[] = {
    {2100, "SystemInformation.bmp", "SystemInformation_N.bmp", nullptr},
    {2101, "SystemInfo\\MainBoard.bmp", "SystemInfo\\MainBoard(Select).bmp", nullptr},
    {2102, "SystemInfo\\CPU.bmp", "SystemInfo\\CPU(Select).bmp", nullptr},
    {2103, "SystemInfo\\Memory.bmp", "SystemInfo\\Memory(Select).bmp", nullptr},
    {2104, "OverClocking_N.bmp", "OverClocking.bmp", nullptr},
    {2105, "OverClocking\\Basic.bmp", "OverClocking\\Basic(Select).bmp", "OverClocking\\Basic(Disable).bmp"},
    {2106, "OverClocking\\Advanced.bmp", "OverClocking\\Advanced(Select).bmp", "OverClocking\\Advanced(Disable).bmp"},
    {2107, nullptr, nullptr, nullptr},  // by vendor, below
    {2108, "OverClocking\\BIOS Profile.bmp", "OverClocking\\BIOS Profile(Select).bmp", nullptr},
    {2109, "Leafwatt_N.bmp", "Leafwatt.bmp", nullptr},
    {2110, "Leafwatt\\Basic.bmp", "Leafwatt\\Basic(Select).bmp", nullptr},
    {2111, "Leafwatt\\Advanced.bmp", "Leafwatt\\Advanced(Select).bmp", "Leafwatt\\null.bmp"},
    {2112, "Leafwatt\\MainBoard.bmp", "Leafwatt\\MainBoard(Select).bmp", nullptr},
    {2113, "Leafwatt\\LED.bmp", "Leafwatt\\LED(Select).bmp", "Leafwatt\\null.bmp"},
    {2114, "Leafwatt\\MOSFET.bmp", "Leafwatt\\MOSFET(Select).bmp", nullptr},
    {2115, "Leafwatt\\LeafwattWisp.bmp", "Leafwatt\\LeafwattWisp(Select).bmp", nullptr},
};

bool IsIntel(const std::string& vendor) { return vendor == "Intel" || vendor == "INTEL"; }

// The slot of the page switch that waits for the hardware: a later one replaces it.
constexpr char kPageSwitch = 0;

// How often an ending that waits for a mode's writes looks whether they are done.
constexpr int kEndWaitLookMs = 20;

}  // namespace

CTunewrightDlg::CTunewrightDlg(QWidget* parent) : TStackedDialog(IDC_PAGE_PLACEHOLDER, IDD_TUNEWRIGHT_DIALOG, parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(Dlu(455), Dlu(332));
    SetTemplateFont(9);
    m_hIcon = QIcon(LoadSkinPicture(QStringLiteral("Image\\Default\\Karvo LOGO\\Karvo_Default.bmp")));

    for (const TemplateControl& control : kTemplate) {
        QWidget* widget = nullptr;
        if (control.id == IDC_PAGE_PLACEHOLDER) {
            widget = new QWidget(this);
        } else {
            auto* button = new CxSkinButton(this, control.id);
            if (control.id >= IDC_MENU_SYSTEM_INFO && control.id <= IDC_MENU_LW_WISP) button->setCheckable(true);
            connect(button, &QAbstractButton::clicked, this, [this, id = control.id] {
                m_nFlippedByClick = id;
                OnCommand(id);
                m_nFlippedByClick = 0;
            });
            widget = button;
        }
        widget->setGeometry(DluRect(control.x, control.y, control.width, control.height));
        widget->setVisible(!control.hidden);
        SetDlgItem(control.id, widget);
    }
}

CTunewrightDlg::~CTunewrightDlg()
{
    qApp->removeEventFilter(this);
}

Mainboard* CTunewrightDlg::Board() const
{
    return g_pBoard;
}

CxSkinButton* CTunewrightDlg::MenuButton(int id) const
{
    return Item<CxSkinButton>(id);
}

QRect CTunewrightDlg::PageArea() const
{
    // The placeholder's place, down to below the pages' bottom button row
    // (Save, Load, Apply at 400 or 405 pixels, 34 high); the skin's page
    // frame is drawn round this area, with its caption clear of it.
    constexpr int kPageAreaHeight = 442;
    QRect area = GetDlgItem(IDC_PAGE_PLACEHOLDER)->geometry();
    area.setHeight(kPageAreaHeight);
    return area;
}

int CTunewrightDlg::DoModal()
{
    Create(nullptr);
    return exec();
}

void CTunewrightDlg::PostExit()
{
    platform::ui::PostToGui(this, [this] { ExitOnceUnwound(); });
}

void CTunewrightDlg::ExitOnceUnwound()
{
    if (m_bEnded) return;
    // A modal dialog over the window (the about box, a question or a file
    // dialog of a page handler) runs its own loop inside a handler that may
    // still use its page: close the dialog and exit once the handler has returned.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        QTimer::singleShot(10, this, [this] { ExitOnceUnwound(); });
        return;
    }
    m_bEndClosesBoxes = true;
    OnExit();
}

bool CTunewrightDlg::OnInitDialog()
{
    TStackedDialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    LoadWindowSkin();
    LoadTitleButtonSkins();
    LoadMenuSkins();
    {
        // Before the window shows, no worker runs yet: the menu's entries and
        // the pages are set up in one turn, while the first pages' workers
        // start and wait for theirs.
        frame::HardwareTurn turn(TStackedPage::kSetUpWaitMs);
        InitMenuGroups();
        SetCheck(IDC_MENU_MAINBOARD, true);
        LoadLWMode();
        LoadOCMode();
        setWindowTitle(QStringLiteral("Tunewright"));
        AddBoardPages();
        AddModePage();
        SetActivePage(IDD_SYSTEM_PAGE);
    }
    CloseWindowTitled(board::kLauncherWindowTitle);
    qApp->installEventFilter(this);
    return true;
}

void CTunewrightDlg::LoadWindowSkin()
{
    LoadShapedSkin(QStringLiteral("Image\\Default\\Background.bmp"));
}

void CTunewrightDlg::LoadTitleButtonSkins()
{
    for (const FrameSkin& skin : kFrameSkins) {
        CxSkinButton* button = MenuButton(skin.id);
        const QString prefix = QString::fromLatin1(skin.folder);
        button->SetSkin(prefix + "_Default.bmp", prefix + "_Down.bmp", prefix + "_Over.bmp", prefix + "_Disable.bmp");
        button->setGeometry(skin.rect);
    }
    for (int id = IDC_MENU_SYSTEM_INFO; id <= IDC_MENU_LW_WISP; ++id) MenuButton(id)->SetHandCursor();
}

void CTunewrightDlg::LoadMenuSkins()
{
    const QString menu = QStringLiteral("Image\\Default\\Menu\\");
    const bool amd = Board()->GetInfoString(0) == "AMD";
    for (const MenuSkin& skin : kMenuSkins) {
        QString normal = skin.normal ? menu + skin.normal : QString();
        QString pressed = skin.pressed ? menu + skin.pressed : QString();
        if (skin.id == IDC_MENU_OC_WISP) {
            normal = menu + (amd ? "OverClocking\\OC Wisp Lite.bmp" : "OverClocking\\OCWisp.bmp");
            pressed = menu + (amd ? "OverClocking\\OC Wisp Lite(Select).bmp" : "OverClocking\\OCWisp(Select).bmp");
        }
        const QString disabled = skin.disabled ? menu + skin.disabled : normal;
        MenuButton(skin.id)->SetSkin(normal, pressed, normal, disabled);
    }
}

void CTunewrightDlg::InitMenuGroups()
{
    ToggleLeafwattGroup();
    ToggleOverclockingGroup();
}

void CTunewrightDlg::MoveButtons(int first, int last, int dy)
{
    for (int id = first; id <= last; ++id)
        if (QWidget* control = GetDlgItem(id)) control->move(control->x(), control->y() + dy);
}

void CTunewrightDlg::Show(int id, bool show)
{
    if (QWidget* control = GetDlgItem(id)) control->setVisible(show);
}

void CTunewrightDlg::Enable(int id, bool enable)
{
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable);
}

void CTunewrightDlg::SetCheck(int id, bool check)
{
    if (CxSkinButton* button = MenuButton(id)) button->setChecked(check);
}

void CTunewrightDlg::SetChecks(std::initializer_list<int> checked, std::initializer_list<int> cleared)
{
    for (int id : checked) SetCheck(id, true);
    for (int id : cleared) SetCheck(id, false);
}

void CTunewrightDlg::ToggleSystemInfoGroup()
{
    const bool open = !m_bSystemGroupOpen;
    MoveButtons(IDC_MENU_MAINBOARD, IDC_MENU_LW_WISP, open ? 75 : -75);
    for (int id : {IDC_MENU_MAINBOARD, IDC_MENU_CPU, IDC_MENU_MEMORY}) Show(id, open);
    m_bSystemGroupOpen = open;
    update();
}

void CTunewrightDlg::ToggleOverclockingGroup()
{
    // In the GUI thread's turn: the entries follow what the board reads now,
    // while the pages' workers run.
    Mainboard* board = Board();
    if (m_bOcGroupOpen) {
        MoveButtons(IDC_MENU_OC_WISP, IDC_MENU_LW_WISP, -100);
        for (int id = IDC_MENU_OC_BASIC; id <= IDC_MENU_OC_PROFILE; ++id) Show(id, false);
        m_bOcGroupOpen = false;
    } else {
        MoveButtons(IDC_MENU_OC_WISP, IDC_MENU_LW_WISP, 100);
        const bool notAmd7s = board->GetInfoString(1) != "AMD7s";
        Show(IDC_MENU_OC_BASIC, true);
        Show(IDC_MENU_OC_ADVANCED, board->IsBiosSetupMapFound() && notAmd7s);
        Show(IDC_MENU_OC_WISP, board->HasOCWispSwitch() && board->IsOCWispSwitchReady());
        Show(IDC_MENU_OC_PROFILE, board->FillProfileMask() && notAmd7s);
        m_bOcGroupOpen = true;
    }
    if (!board->GetInfoString(37).empty())
        for (int id : {IDC_MENU_OC_ADVANCED, IDC_MENU_OC_WISP, IDC_MENU_OC_PROFILE}) Show(id, false);
}

void CTunewrightDlg::ToggleLeafwattGroup()
{
    if (m_bLwGroupOpen) {
        m_bLwAdvancedOpen = true;
        ToggleLwAdvancedGroup();
    }
    m_bLwGroupOpen = !m_bLwGroupOpen;
    Show(IDC_MENU_LW_BASIC, m_bLwGroupOpen);
    Show(IDC_MENU_LW_ADVANCED, m_bLwGroupOpen);
    if (!Board()->GetInfoString(37).empty())
        for (int id = IDC_MENU_LW_ADVANCED; id <= IDC_MENU_LW_MOSFET; ++id) Show(id, false);
}

void CTunewrightDlg::OnMenuSystemInfo()
{
    ToggleSystemInfoGroup();
}

void CTunewrightDlg::OnMenuOverclocking()
{
    InHardwareTurn([this] {
        SetChecks({}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2111, 2112, 2113, 2114});
        ToggleOverclockingGroup();
    });
}

void CTunewrightDlg::OnMenuLeafwatt()
{
    InHardwareTurn([this] {
        SetChecks({}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2111, 2112, 2113, 2114, 2115});
        ToggleLeafwattGroup();
    });
}

void CTunewrightDlg::OnMenuLwAdvanced()
{
    InHardwareTurn([this] { ToggleLwAdvancedGroup(); });
}

void CTunewrightDlg::ToggleLwAdvancedGroup()
{
    // In the GUI thread's turn: the entries follow what the board reads now.
    Mainboard* board = Board();
    SetChecks({2111}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2112, 2113, 2114});
    m_bLwAdvancedOpen = !m_bLwAdvancedOpen;
    Show(IDC_MENU_LW_MAINBOARD, m_bLwAdvancedOpen);
    Show(IDC_MENU_LW_LED, m_bLwAdvancedOpen);
    switch (board->GetBoardId()) {
    case 5103: case 5112: case 5114: case 5115: case 5116: case 5117: case 5125: case 5126: case 5127: case 5128:
        for (int id : {2113, 2114, 2115}) Show(id, false);
        break;
    case 5104:
        Show(2114, false);
        break;
    case 5109: case 5110: case 5111: case 5113:
        Show(2114, m_bLwAdvancedOpen);
        Show(2115, false);
        break;
    case 5118: case 5119: case 51197:
        Show(2114, false);
        Show(2115, false);
        break;
    case 5122:
        if (board->DetectBoardVersion() == 5) Enable(2113, true);
        else Show(2113, false);
        Show(2114, false);
        Show(2115, false);
        break;
    default:
        break;
    }
}

void CTunewrightDlg::InHardwareTurn(std::function<void()> action, const void* slot)
{
    // A click flips its entry before it is handled. While the click waits,
    // the flip is undone (the lit entry is the shown page's); it is made
    // again when the click is carried out, so the handler sees the click as
    // it came.
    const int clicked = m_nFlippedByClick;
    const bool clickedState = clicked ? MenuButton(clicked)->isChecked() : false;
    auto waited = std::make_shared<bool>(false);
    const bool now = frame::RunInGuiTurn(
        this,
        [this, clicked, clickedState, waited, action = std::move(action)] {
            if (!*waited || !clicked) return action();
            MenuButton(clicked)->setChecked(clickedState);
            m_nFlippedByClick = clicked;
            action();
            m_nFlippedByClick = 0;
        },
        slot);
    if (now) return;
    *waited = true;
    if (clicked) MenuButton(clicked)->setChecked(!clickedState);
}

void CTunewrightDlg::OnMenuItem(int id)
{
    InHardwareTurn([this, id] { SwitchToEntry(id); }, &kPageSwitch);
}

bool CTunewrightDlg::ShowPage(unsigned id)
{
    if (!FindPage(id) && !AddPage(id, 0, 0, 0)) return false;
    SetActivePage(id);
    return true;
}

void CTunewrightDlg::SendToPage(unsigned pageId, int command)
{
    if (TStackedPageHelper* helper = FindPage(pageId))
        if (TStackedPage* page = helper->GetPage()) page->SendCommand(command);
}

void CTunewrightDlg::SwitchToEntry(int id)
{
    Mainboard* board = Board();
    // Opening a page sets it up, brings it forward and tells it it was
    // entered: all of it reads the board in one turn with the workers.
    // A page class that is not part of this build yet: the entry does nothing
    // (a click's own flip of the check is undone).
    auto nothing = [&] {
        if (m_nFlippedByClick == id) MenuButton(id)->toggle();
    };
    switch (id) {
    case 2101:
        SetActivePage(IDD_SYSTEM_PAGE);
        SetChecks({2101}, {2102, 2103, 2105, 2106, 2107, 2108, 2110, 2111});
        break;
    case 2102:
        if (!ShowPage(IDD_CPU_PAGE)) return nothing();
        SetChecks({2102}, {2101, 2103, 2105, 2106, 2107, 2108, 2110, 2111});
        break;
    case 2103:
        if (!FindPage(IDD_SPD_PAGE) && !AddPage(IDD_SPD_PAGE)) return nothing();
        SetChecks({2103}, {2101, 2102, 2105, 2106, 2107, 2108, 2110, 2111, 2112, 2113, 2114});
        SetActivePage(IDD_SPD_PAGE);
        break;
    case 2105: {
        const unsigned page = board->GetInfoString(0) == "AMD" ? IDD_TIERDECK_AMD_PAGE : IDD_TIERDECK_PAGE;
        if (!ShowPage(page)) return nothing();
        SetChecks({2105}, {2101, 2102, 2103, 2106, 2107, 2108, 2110, 2111, 2112, 2113, 2114});
        SendToPage(page, ID_PAGE_ENTERED);
        break;
    }
    case 2106: {
        const std::string vendor = board->GetInfoString(0);
        const unsigned page = IsIntel(vendor) ? IDD_DDR_TIMING_PAGE : vendor == "AMD" ? IDD_DDR_TIMING_AMD_PAGE : 0;
        if (page == 0 || !ShowPage(page)) return nothing();
        SendToPage(page, ID_PAGE_ENTERED);
        SetChecks({2106}, {2101, 2102, 2103, 2105, 2107, 2108, 2110, 2111, 2112, 2113, 2114});
        break;
    }
    case 2107:
        // Where the board keeps the one-button settings page (its mode is
        // set), the entry opens those settings, whose own switch leads on to
        // the switch page; otherwise it opens the switch page.
        if (FindPage(IDD_OC_WISP_ENABLE_PAGE)) OnRelay(ID_SHOW_OC_WISP_ENABLE);
        else if (!ShowPage(IDD_OC_WISP_DISABLE_PAGE)) return nothing();
        SetChecks({2107}, {2101, 2102, 2103, 2105, 2106, 2108, 2110, 2111, 2112, 2113, 2114});
        break;
    case 2108:
        if (!ShowPage(IDD_OC_PROFILE_PAGE)) return nothing();
        SetChecks({2108}, {2101, 2102, 2103, 2105, 2106, 2107, 2110, 2111, 2112, 2113, 2114});
        break;
    case 2110:
        if (!ShowPage(IDD_HW_MONITOR_PAGE)) return nothing();
        SetChecks({2110}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2111, 2112, 2113, 2114, 2115});
        break;
    case 2112:
        if (!ShowPage(IDD_LW_PAGE)) return nothing();
        SetChecks({2111, 2112}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2113, 2114, 2115});
        break;
    case 2113:
        if (!FindPage(IDD_LED_PAGE) && !AddPage(IDD_LED_PAGE)) return nothing();
        SendToPage(IDD_LED_PAGE, ID_LED_REFRESH);
        SetActivePage(IDD_LED_PAGE);
        SetChecks({2111, 2113}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2112, 2114, 2115});
        break;
    case 2114:
        if (!ShowPage(IDD_MOSFET_PAGE)) return nothing();
        SetChecks({2111, 2114}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2112, 2113, 2115});
        break;
    case 2115:
        if (!ShowPage(IDD_LW_ADVANCE_PAGE)) return nothing();
        SetChecks({2111, 2115}, {2101, 2102, 2103, 2105, 2106, 2107, 2108, 2110, 2112, 2113, 2114});
        break;
    default:
        break;
    }
}

void CTunewrightDlg::AddBoardPages()
{
    // In the GUI thread's turn: the first pages' workers run while the later pages are made.
    Mainboard* board = Board();
    const std::string vendor = board->GetInfoString(0);
    const bool amd = vendor == "AMD";
    AddPage(IDD_SYSTEM_PAGE);
    if (board->IsOCWispButtonOff() && board->GetBiosItem(39) == 0) AddPage(IDD_OC_WISP_ENABLE_PAGE);
    AddPage(amd ? IDD_TIERDECK_AMD_PAGE : IDD_TIERDECK_PAGE);
    AddPage(amd ? IDD_DDR_TIMING_AMD_PAGE : IDD_DDR_TIMING_PAGE);
    AddPage(IDD_CPU_PAGE);
    AddPage(IDD_SPD_PAGE);
    AddPage(IDD_HW_MONITOR_PAGE);
    Enable(IDC_MENU_LW_LED, !board->GetInfoString(32).empty());
    Show(IDC_MENU_LW_MOSFET, !board->GetInfoString(33).empty());

    const int id = board->GetBoardId();
    if (!IsIntel(vendor)) {
        switch (id) {
        case 5122:
            AddPage(IDD_LW_PAGE);
            AddPage(IDD_LED_PAGE);
            if (board->DetectBoardVersion() == 5) Enable(IDC_MENU_LW_LED, true);
            break;
        case 5129:
            AddPage(IDD_LW_PAGE);
            AddPage(IDD_LED_PAGE);
            break;
        case 5101: case 5107: case 5108: case 5123:
            Enable(IDC_MENU_LW_ADVANCED, false);
            Enable(IDC_MENU_LW_LED, false);
            break;
        case 5120: case 51201:
            Enable(IDC_MENU_LW_LED, false);
            break;
        default:
            break;
        }
        return;
    }
    switch (id) {
    case 5103:
        AddPage(IDD_LW_PAGE);
        Show(2114, false);
        Show(2115, false);
        break;
    case 5109: case 5110: case 5111: case 5113:
        AddPage(IDD_LW_PAGE);
        AddPage(IDD_LED_PAGE);
        AddPage(IDD_MOSFET_PAGE);
        break;
    case 5112: case 5114: case 5116: case 5126: case 5128: case 5132: case 5134: case 5135: case 5136:
        AddPage(IDD_LW_PAGE);
        if (board->GetBoardVersion() == 1) {
            AddPage(IDD_LED_PAGE);
            Show(2114, false);
        } else {
            Enable(IDC_MENU_LW_LED, false);
        }
        break;
    case 5115: case 5118: case 5125: case 5127:
        if (board->GetBoardVersion() != 0) {
            AddPage(IDD_LW_PAGE);
            AddPage(IDD_LED_PAGE);
        } else {
            Enable(IDC_MENU_LW_ADVANCED, false);
        }
        break;
    case 5117: case 5139:
        Enable(IDC_MENU_LW_ADVANCED, false);
        break;
    case 5119: case 51197:
        AddPage(IDD_LW_PAGE);
        AddPage(IDD_LED_PAGE);
        Show(2115, false);
        break;
    default:
        break;
    }
}

void CTunewrightDlg::AddModePage()
{
    TStackedPageHelper* monitor = FindPage(IDD_HW_MONITOR_PAGE);
    auto* page = monitor ? qobject_cast<CHWMointorDlg*>(monitor->GetPage()) : nullptr;
    if (page && page->OffersModes() && !FindPage(IDD_LW_PAGE)) AddPage(IDD_LW_PAGE);
}

TStackedPage* CTunewrightDlg::CreatePage(unsigned nId)
{
    return CreatePageObject(nId, nullptr);
}

void CTunewrightDlg::CloseWindowTitled(const char* title)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QLatin1String(title)) window->close();
}

bool CTunewrightDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_MENU_SYSTEM_INFO: OnMenuSystemInfo(); return true;
    case IDC_MENU_OVERCLOCKING: OnMenuOverclocking(); return true;
    case IDC_MENU_LEAFWATT: OnMenuLeafwatt(); return true;
    case IDC_MENU_LW_ADVANCED: OnMenuLwAdvanced(); return true;
    case IDC_BN_EXIT: OnExit(); return true;
    case IDC_BN_MINIMIZE: showMinimized(); return true;
    case IDC_BN_ABOUT: {
        CAboutDlg about(this);
        about.DoModal();
        return true;
    }
    case IDC_BN_LOGO: platform::ui::OpenUrl(kMakerAddress); return true;
    default: break;
    }
    if (id >= IDC_MENU_MAINBOARD && id <= IDC_MENU_LW_WISP) {
        OnMenuItem(id);
        return true;
    }
    if (id >= ID_MOSFET_SELECTED_FIRST && id <= ID_SHOW_OC_WISP_DISABLE) {
        OnRelay(id);
        return true;
    }
    return false;
}

void CTunewrightDlg::OnRelay(int id)
{
    // The power-saving page carries out a mode itself, in its own turn.
    if (id >= ID_LW_MODE_DEFAULT && id <= ID_LW_MODE_MAX) return SendToPage(IDD_LW_PAGE, id);
    // The others switch pages: one page switch, the latest.
    InHardwareTurn(
        [this, id] {
            if (id < ID_LED_SELECTED_FIRST) {  // chip k chosen on the MOSFET page
                SwitchToEntry(IDC_MENU_LW_LED);
                SendToPage(IDD_LED_PAGE, ID_LED_SELECTED_FIRST + (id - ID_MOSFET_SELECTED_FIRST));
            } else if (id < ID_MOSFET_CLEAR_FIRST) {  // chip k chosen on the LED page
                SwitchToEntry(IDC_MENU_LW_MOSFET);
                SendToPage(IDD_MOSFET_PAGE, ID_MOSFET_CLEAR_FIRST + (id - ID_LED_SELECTED_FIRST));
            } else if (id == ID_SHOW_OC_WISP_ENABLE) {
                ShowPage(IDD_OC_WISP_ENABLE_PAGE);
            } else if (id == ID_SHOW_OC_WISP_DISABLE) {
                ShowPage(IDD_OC_WISP_DISABLE_PAGE);
            }
        },
        &kPageSwitch);
}

bool CTunewrightDlg::eventFilter(QObject* watched, QEvent* event)
{
    // While an ending waits for a mode's writes, the pages and the menu take
    // no clicks and no keys: nothing new starts. The window still moves.
    if (EndingWaits()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Wheel:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != this && widget->window() == this)
                return true;
            break;
        default:
            break;
        }
    }
    // Enter, Escape, F1 and the Alt keys do nothing anywhere in the main window.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter presses the skinned button that has the keyboard focus,
            // and nothing more.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->type() == QEvent::KeyPress)
                if (auto* button = qobject_cast<CxSkinButton*>(widget); button && button->hasFocus()) {
                    if (button->isEnabled()) button->click();
                    return true;
                }
            switch (key) {
            case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_F1: case Qt::Key_Alt:
                return true;
            default:
                break;
            }
        }
    }
    return TStackedDialog::eventFilter(watched, event);
}

void CTunewrightDlg::showEvent(QShowEvent* event)
{
    TStackedDialog::showEvent(event);
    if (m_bShown) return;
    m_bShown = true;
    if (m_onShown) QTimer::singleShot(0, this, [this] { m_onShown(); });
}

void CTunewrightDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    EndAfterModeWrites(QDialog::Rejected);
}

void CTunewrightDlg::OnExit()
{
    EndAfterModeWrites(QDialog::Accepted);
}

void CTunewrightDlg::EndAfterModeWrites(int result)
{
    if (m_bEnded) return;
    // The first ending asked for is the one carried out.
    if (!m_endResult) m_endResult = result;
    // A lost driver writes nothing more: its ending keeps the modes before.
    if (!frame::ModeWritesUnderWay() || platform::driver::DriverLost()) return EndNow(*m_endResult);
    if (m_pEndWait) return;
    // The board is left in no mix of two modes: the writes go on to their end
    // (their page following them), then the mode they set is saved.
    m_pEndCursor = std::make_unique<CPersistentWaitCursor>();
    m_pEndWait = std::make_unique<QTimer>();
    m_pEndWait->setInterval(kEndWaitLookMs);
    connect(m_pEndWait.get(), &QTimer::timeout, this, [this] { LookAtWaitingEnd(); });
    m_pEndWait->start();
}

void CTunewrightDlg::LookAtWaitingEnd()
{
    if (m_bEnded || frame::ModeWritesUnderWay()) return;
    // A driver lost meanwhile is told first, and its own ending follows.
    if (platform::driver::DriverLost()) return;
    // What the writes brought (a box naming what did not land) is read
    // before the run ends, unless the ending closes boxes.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        if (m_bEndClosesBoxes) ExitOnceUnwound();
        return;
    }
    EndNow(*m_endResult);
}

void CTunewrightDlg::EndNow(int result)
{
    if (m_bEnded) return;
    m_pEndWait.reset();
    m_pEndCursor.reset();
    if (result == QDialog::Accepted)
        for (const StopOperation& operation : ExitStopOperations())
            if (operation.stop) operation.stop();
    OnClose();
    EndRun(result);
}

void CTunewrightDlg::OnClose()
{
    // What waits for the hardware is for a window that is going.
    frame::DropGuiTurns(this);
    // Every worker ends before its page goes: stop them all and join them.
    frame::WorkerRegistry::Instance().StopAll();
    DestroyAllPages();
    SaveLWMode();
    SaveOCMode();
}

void CTunewrightDlg::EndRun(int result)
{
    m_bEnded = true;
    qApp->removeEventFilter(this);
    QDialog::done(result);
}

void CTunewrightDlg::LoadLWMode()
{
    if (const auto mode = LoadModeFile(kLWModeFile)) Board()->SetPowerSavingMode(*mode);
}

void CTunewrightDlg::LoadOCMode()
{
    if (const auto mode = LoadModeFile(kOCModeFile)) Board()->SetOCMode(*mode);
}

void CTunewrightDlg::SaveLWMode()
{
    SaveModeFile(kLWModeFile, Board()->GetPowerSavingMode());
}

void CTunewrightDlg::SaveOCMode()
{
    SaveModeFile(kOCModeFile, Board()->GetOCMode());
}
