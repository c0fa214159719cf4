/*
 * Runs the one-button over-clocking switch page. The constructor places the switch, the picture
 * labels, two stretched separators and two animation controls from template units, and
 * OnInitDialog skins them for AMD or other boards. The text picture is picked by system language,
 * or on AMD by the switch state. Clicks go through ClickWispSwitch. Unless every write landed, the
 * page re-reads CMOS, and if that read fails it shows WispSwitchHeld's guess. m_shown records the
 * file each picture control last showed successfully, which PicturePath reports.
 */
#include "pages/timing_profile/OCWispDisable.h"

#include <vector>

#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "frame/FailedWrites.h"
#include "frame/ReadBack.h"
#include "pages/timing_profile/TemplatePlace.h"
#include "pages/timing_profile/WispSwitch.h"
#include "platform/ui/Language.h"
#include "platform/ui/Ui.h"

namespace {


// The template is 390 x 270 dialog units.
constexpr timing_profile::TemplateScale kSwitchPagePlace{590.0 / 390.0, 404.0 / 270.0};

const QString kFolder = QStringLiteral("Image\\Default\\OverClocking\\Disable\\");
const QString kSwitchFolder = QStringLiteral("Image\\Default\\OverClocking\\BN_OC Wisp\\");

// These values index m_vecTextPicture, so their order must match the order of the paths the
// constructor puts in that vector.
enum TextPicture { kTextEnglish, kTextTraditional, kTextSimplified, kCpuMemory, kCpuMemoryAction };

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Read once in OnInitDialog, only for the AMD check on board 5122.
std::string BaseboardVersion()
{
    SystemInfo info;
    return info.GetBaseboardVersion();
}

}  // namespace

COCWispDisable::COCWispDisable(QWidget* parent) : TStackedPage(IDD, parent)
{
    // Index 0 is shown when the switch is set and index 1 when it is clear, as ShowStatePicture
    // and OnWispSwitch pick them.
    m_vecSwitchPicture = {kFolder + "Enable.bmp", kFolder + "Disable_Mouse On.bmp"};
    m_vecTextPicture = {kFolder + "TEXT_.bmp", kFolder + "TEXT_Chinese_T.bmp", kFolder + "TEXT_Chinese_S.bmp",
                        kFolder + "CPU+Memory_.bmp", kFolder + "CPU+Memory_Action.bmp"};

    m_pSwitch = new CxSkinButton(this, IDC_SWITCH);
    // A check button, so isChecked already holds the new state when OnWispSwitch runs.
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
    // The button animation sits on the text picture's spot (7, 36). OnInitDialog shows it only
    // while the board's button is on, and on non-AMD boards the text picture only while it is off.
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
    // On a failed load m_shown keeps the previous path, so PicturePath still names what the
    // control shows.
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
    // 45 x 45 fits the round non-AMD skin; the AMD skin is resized to 141 x 35 just below.
    m_pSwitch->setGeometry(50, 5, 45, 45);
    // While the board's own button is on, the page's switch is hidden and the animation stands in
    // for it.
    if (ButtonOn()) m_pSwitch->hide();
    if (IsAmd()) m_pSwitch->setGeometry(50, 5, 141, 35);
}

void COCWispDisable::ShowStatePicture(bool set)
{
    ShowSwitchPicture(IDC_STATE_PICTURE, m_vecSwitchPicture[set ? 0 : 1]);
    // The state picture is visible only while the board's button is off, matching the switch
    // itself.
    GetDlgItem(IDC_STATE_PICTURE)->setVisible(!ButtonOn());
}

bool COCWispDisable::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    // Without a board the page stays unskinned and every hardware read is skipped.
    if (!g_pBoard) return true;
    SetupSwitchSkin();
    const bool amd = IsAmd();
    const int language = platform::ui::GetSystemDefaultLangID();
    int text = language == platform::ui::kLangChineseTraditional ? kTextTraditional
             : language == platform::ui::kLangChineseSimplified  ? kTextSimplified
                                                                 : kTextEnglish;
    // AMD ignores the language choice, and the choice is replaced again below by the switch state.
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
    // The button animation is loaded only while the button is on; otherwise it stays hidden.
    if (!buttonOff && buttonAnimation->Load(QString::fromLatin1(kButtonAnimation))) buttonAnimation->Draw();
    buttonAnimation->setVisible(!buttonOff);

    if (amd) {
        for (int id : {IDC_ANIMATION, IDC_SEPARATOR_TOP, IDC_SEPARATOR_BOTTOM}) GetDlgItem(id)->hide();
        const int board = g_pBoard->GetBoardId();
        // On AMD the button animation survives only on board 5133, or on 5122 when the baseboard
        // version contains "5." (e.g. "5.1" keeps it, "4.0" hides it).
        if (board != 5133 && !(board == 5122 && Contains(version, "5."))) buttonAnimation->hide();
        GetDlgItem(IDC_STATE_PICTURE)->move(250, 15);
        // Set after ShowSwitchState, so the picture follows the state read from CMOS.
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

int COCWispDisable::SwitchItem() { return timing_profile::WispSwitchItem(*g_pBoard); }

void COCWispDisable::ShowHeldValues()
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
    // Every other command goes to the base page.
    if (id != IDC_SWITCH) return TStackedPage::OnCommand(id);
    OnWispSwitch();
    return true;
}

void COCWispDisable::OnWispSwitch()
{
    const bool set = m_pSwitch->isChecked();
    auto showText = [this](bool on) {
        ShowSwitchPicture(IDC_TEXT_PICTURE, m_vecTextPicture[on ? kCpuMemoryAction : kCpuMemory]);
    };
    const auto click = timing_profile::ClickWispSwitch(set, *m_pSwitch, [&] {
        ShowStatePicture(set);
        showText(set);
    });
    // Written means the callback already drew the state and text pictures.
    if (click == timing_profile::WispSwitchClick::Written) return;
    // Kept as it was, or not all written: the switch as CMOS now holds it;
    // where that cannot be read, as the board is known to hold it.
    if (frame::ReadAndShow(*this, [&] {
            ShowSwitchState();
            showText(m_pSwitch->isChecked());
        }))
        return;
    // Without a read, the shown state comes from the click outcome and the requested state.
    const bool held = timing_profile::WispSwitchHeld(click, set);
    m_pSwitch->setChecked(held);
    ShowSwitchPicture(IDC_STATE_PICTURE, m_vecSwitchPicture[held ? 0 : 1]);
    showText(held);
}
