#include "pages/timing_profile/OCWispDisable.h"

#include <iterator>
#include <vector>

#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "frame/FailedWrites.h"
#include "pages/timing_profile/TemplatePlace.h"
#include "pages/timing_profile/WispSwitch.h"
#include "platform/ui/Language.h"
#include "platform/ui/Reboot.h"
#include "platform/ui/Ui.h"

namespace {


// The template is 390 x 270 dialog units.
constexpr timing_profile::TemplateScale kSwitchPagePlace{590.0 / 390.0, 404.0 / 270.0};

const QString kFolder = QStringLiteral("Image\\Default\\OverClocking\\Disable\\");
const QString kSwitchFolder = QStringLiteral("Image\\Default\\OverClocking\\BN_OC Wisp\\");

enum TextPicture { kTextEnglish, kTextTraditional, kTextSimplified, kCpuMemory, kCpuMemoryAction };

constexpr const char* kRestartQuestion =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";
constexpr const char* kKeepQuestion = "Do you want to keep the OC Wisp Lite settings?";
constexpr const char* kRestoreMessage =
    "System will restart and restore the default setting of frequency and voltage items.";
constexpr const char* kApplyMessage = "System will restart to apply.";

struct ItemWrite {
    int item;
    int value;
    bool fix;
};

// The items an AMD board (not "AMD7s") writes when switched on, and when
// switched off without keeping the settings, after its switch item.
constexpr ItemWrite kAmdOn[] = {{291, 30, false}, {235, 221, true}, {231, 134, true}, {238, 62, true}, {236, 238, true},
                                {288, 0, true},   {287, 0, true},   {289, 1, true},   {290, 1, true}};
constexpr ItemWrite kAmdOff[] = {{224, 10, true}, {235, 200, true}, {231, 0, true},   {238, 0, true},  {236, 200, true},
                                 {288, 1, true},  {287, 2, true},   {291, 0, false},  {289, 0, true},  {290, 0, true}};

// What the failure message calls an item of these sets.
std::string ItemName(int item) { return "BIOS item " + std::to_string(item); }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string BaseboardVersion()
{
    SystemInfo info;
    return info.GetBaseboardVersion();
}

}  // namespace

COCWispDisable::COCWispDisable(QWidget* parent) : TStackedPage(IDD, parent)
{
    m_vecSwitchPicture = {kFolder + "Enable.bmp", kFolder + "Disable_Mouse On.bmp"};
    m_vecTextPicture = {kFolder + "TEXT_.bmp", kFolder + "TEXT_Chinese_T.bmp", kFolder + "TEXT_Chinese_S.bmp",
                        kFolder + "CPU+Memory_.bmp", kFolder + "CPU+Memory_Action.bmp"};

    m_pSwitch = new CxSkinButton(this, IDC_SWITCH);
    m_pSwitch->SetCheckButton(true);
    m_pSwitch->setGeometry(kSwitchPagePlace(12, 15, 57, 12));
    SetDlgItem(IDC_SWITCH, m_pSwitch);
    ConnectCommand(m_pSwitch, IDC_SWITCH);

    auto picture = [this](int id, const QRect& place) {
        auto* label = new QLabel(this);
        label->setGeometry(place);
        SetDlgItem(id, label);
    };
    picture(IDC_STATE_PICTURE, kSwitchPagePlace(78, 14, 61, 12));
    picture(IDC_TEXT_PICTURE, kSwitchPagePlace(7, 36, 15, 13));
    for (const auto& [id, y] : {std::pair{IDC_SEPARATOR_TOP, 31}, std::pair{IDC_SEPARATOR_BOTTOM, 158}}) {
        picture(id, kSwitchPagePlace(7, y, 379, 7));
        auto* line = Item<QLabel>(id);
        line->setScaledContents(true);
        line->setPixmap(LoadSkinPicture(QStringLiteral("Image\\Default\\Bitmap167.bmp")));
    }
    for (const auto& [id, place] : {std::pair{IDC_ANIMATION, kSwitchPagePlace(6, 164, 20, 20)},
                                    std::pair{IDC_BUTTON_ANIMATION, kSwitchPagePlace(7, 36, 20, 20)}}) {
        auto* animation = new CPictureEx(this, id);
        animation->setGeometry(place);
        SetDlgItem(id, animation);
    }
    resize(timing_profile::kPageWidthPx, timing_profile::kPageHeightPx);
}

COCWispDisable::~COCWispDisable() = default;

QString COCWispDisable::PicturePath(int id) const
{
    const auto it = m_shown.find(id);
    return it == m_shown.end() ? QString() : it->second;
}

bool COCWispDisable::ShowSwitchPicture(int id, const QString& path)
{
    if (!ShowSkinPicture(Item<QLabel>(id), path)) return false;
    m_shown[id] = path;
    return true;
}

bool COCWispDisable::IsAmd() { return g_pBoard->GetInfoString(0) == "AMD"; }

bool COCWispDisable::IsAmd7s() { return IsAmd() && g_pBoard->GetInfoString(1) == "AMD7s"; }

bool COCWispDisable::ButtonOn() { return !g_pBoard->IsOCWispButtonOff(); }

void COCWispDisable::SetupSwitchSkin()
{
    LoadBackground(nullptr, QStringLiteral("Image\\Default\\Image.bmp"));
    if (IsAmd()) {
        const QString normal = kSwitchFolder + "OC Wisp_Default.bmp";
        m_pSwitch->SetSkin(normal, kSwitchFolder + "OC Wisp_Down.bmp", kSwitchFolder + "OC Wisp_Over.bmp", normal);
    } else {
        const QString normal = kSwitchFolder + "BN_Default.bmp";
        m_pSwitch->SetSkin(normal, kSwitchFolder + "BN_down.bmp", kSwitchFolder + "BN_Over.bmp", normal);
    }
    m_pSwitch->setGeometry(50, 5, 45, 45);
    if (ButtonOn()) m_pSwitch->hide();
    if (IsAmd()) m_pSwitch->setGeometry(50, 5, 141, 35);
}

void COCWispDisable::ShowStatePicture(bool set)
{
    ShowSwitchPicture(IDC_STATE_PICTURE, m_vecSwitchPicture[set ? 0 : 1]);
    GetDlgItem(IDC_STATE_PICTURE)->setVisible(!ButtonOn());
}

bool COCWispDisable::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    if (!g_pBoard) return true;
    SetupSwitchSkin();
    const bool amd = IsAmd();
    const int language = platform::ui::GetSystemDefaultLangID();
    int text = language == platform::ui::kLangChineseTraditional ? kTextTraditional
             : language == platform::ui::kLangChineseSimplified  ? kTextSimplified
                                                                 : kTextEnglish;
    if (amd) text = kCpuMemoryAction;
    ShowSwitchPicture(IDC_TEXT_PICTURE, m_vecTextPicture[static_cast<std::size_t>(text)]);

    const bool buttonOff = !ButtonOn();
    // The text tells the user to switch here: only where the switch is shown.
    if (!amd) GetDlgItem(IDC_TEXT_PICTURE)->setVisible(buttonOff);
    ShowSwitchState();

    const std::string version = BaseboardVersion();
    auto* animation = Item<CPictureEx>(IDC_ANIMATION);
    if (animation->Load(QString::fromLatin1(kAnimation))) animation->Draw();
    auto* buttonAnimation = Item<CPictureEx>(IDC_BUTTON_ANIMATION);
    if (!buttonOff && buttonAnimation->Load(QString::fromLatin1(kButtonAnimation))) buttonAnimation->Draw();
    buttonAnimation->setVisible(!buttonOff);

    if (amd) {
        for (int id : {IDC_ANIMATION, IDC_SEPARATOR_TOP, IDC_SEPARATOR_BOTTOM}) GetDlgItem(id)->hide();
        const int board = g_pBoard->GetBoardId();
        if (board != 5133 && !(board == 5122 && Contains(version, "5."))) buttonAnimation->hide();
        GetDlgItem(IDC_STATE_PICTURE)->move(250, 15);
        ShowSwitchPicture(IDC_TEXT_PICTURE, m_vecTextPicture[m_pSwitch->isChecked() ? kCpuMemoryAction : kCpuMemory]);
    }
    return true;
}

bool COCWispDisable::ReadSwitchState() { return timing_profile::WispSwitchSet(*g_pBoard); }

void COCWispDisable::ShowSwitchState()
{
    const bool set = ReadSwitchState();
    m_pSwitch->setChecked(set);
    ShowStatePicture(set);
}

void COCWispDisable::Write(int item, int value, bool fix, frame::FailedWrites& failed)
{
    if (g_pBoard->SetBiosItem(item, value, fix) == 0) failed.Add(item == SwitchItem() ? timing_profile::kWispSwitchName : ItemName(item));
}

int COCWispDisable::SwitchItem() { return timing_profile::WispSwitchItem(*g_pBoard); }

void COCWispDisable::OnSetActive()
{
    // The settings page's switch may have moved the item meanwhile: the
    // switch shows what CMOS holds whenever the page comes forward.
    if (!g_pBoard) return;
    ShowSwitchState();
    if (IsAmd())
        ShowSwitchPicture(IDC_TEXT_PICTURE, m_vecTextPicture[m_pSwitch->isChecked() ? kCpuMemoryAction : kCpuMemory]);
}

bool COCWispDisable::OnCommand(int id)
{
    if (id != IDC_SWITCH) return TStackedPage::OnCommand(id);
    OnWispSwitch();
    return true;
}

void COCWispDisable::OnWispSwitch()
{
    using namespace platform::ui;
    const bool set = m_pSwitch->isChecked();
    frame::FailedWrites failed;
    if (IsAmd()) {
        const bool amd7s = IsAmd7s();
        const int board = g_pBoard->GetBoardId();
        const std::string version = BaseboardVersion();
        const bool restore = board == 5133 || (board == 5124 && Contains(version, "4.")) ||
                             (board == 5122 && (Contains(version, "5.") || Contains(version, "2.")));
        // Whether to keep the settings is asked before anything is written, so
        // that Cancel leaves CMOS as it was.
        int keep = kIdNo;
        if (!set && !restore) {
            keep = MessageBox(kKeepQuestion, static_cast<unsigned>(kYesNoCancel) | kIconQuestion);
            if (keep == kIdCancel) {
                m_pSwitch->setChecked(true);
                ShowStatePicture(true);
                return;
            }
        }
        ShowStatePicture(set);
        // The writes come first; what the system will do at the restart is
        // told only once they have all landed.
        std::vector<ItemWrite> writes = {{amd7s ? 206 : 278, set ? 1 : 0, true}};
        const char* notice = nullptr;
        if (set) {
            if (amd7s) {
                if (board != 5137) writes.push_back({221, 30, false});
            } else {
                writes.insert(writes.end(), std::begin(kAmdOn), std::end(kAmdOn));
            }
        } else if (restore) {
            notice = kRestoreMessage;
            if (amd7s) {
                writes.push_back({206, 0, false});
                if (board == 5124 && Contains(version, "4.")) writes.push_back({152, 10, true});
            } else {
                writes.push_back({291, 0, false});
            }
        } else if (keep == kIdYes) {
            notice = kApplyMessage;
        } else {
            notice = kRestoreMessage;
            writes.insert(writes.end(), std::begin(kAmdOff), std::end(kAmdOff));
        }
        for (const ItemWrite& write : writes) Write(write.item, write.value, write.fix, failed);
        if (notice && failed.Empty()) MessageBox(notice);
    } else {
        ShowStatePicture(set);
        Write(39, set ? 0 : 1, true, failed);
        if (g_pBoard->GetInfoString(2) == "X58") Write(151, 1, false, failed);
    }
    if (failed.Report()) {
        // The switch as CMOS now holds it; no restart for settings not written.
        ShowSwitchState();
        ShowSwitchPicture(IDC_TEXT_PICTURE, m_vecTextPicture[m_pSwitch->isChecked() ? kCpuMemoryAction : kCpuMemory]);
        return;
    }
    ShowSwitchPicture(IDC_TEXT_PICTURE, m_vecTextPicture[set ? kCpuMemoryAction : kCpuMemory]);
    if (MessageBox(kRestartQuestion, kOkCancel) == kIdOk) RestartAfterOk();
}
