/*
 * Shared base of the timing pages: it builds the controls each page is laid out with (slider rows
 * with step buttons and value labels, captions, switches, and Save, Load and Apply), skins them,
 * routes their commands and writes BIOS items. Controls are placed in template units through
 * TemplateRect; SkinPage then moves and reskins the file buttons and switches, and it finds Apply
 * through m_applyId, so CreateFileButtons must come first. Each row is kept in m_rowControls and
 * known by its index, to which step commands and slider notices are mapped before they reach the
 * derived page's StepTo and OnRowTouched. WriteBiosItems and HeldBiosItem record into m_known what
 * the board is known to hold, and ShowKnownValues shows that when the hardware cannot be read.
 */
#include "pages/timing_profile/TimingPage.h"

#include "frame/PageIds.h"
#include "board/Mainboard.h"
#include "frame/AskShowing.h"
#include "frame/FailedWrites.h"
#include "frame/ReadBack.h"
#include "hw/HardwareLock.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int kTemplateFontPoints = 8;


const QString kSkinRoot = QStringLiteral("Image\\Default\\");

// Four bitmaps from one prefix, in the order default, down, over, disabled.
void SetFourStates(CxSkinButton* button, const QString& prefix)
{
    button->SetSkin(prefix + "_Default.bmp", prefix + "_Down.bmp", prefix + "_Over.bmp", prefix + "_Disable.bmp");
}

}  // namespace

CTimingPage::CTimingPage(unsigned templateId, QWidget* parent) : TStackedPage(templateId, parent)
{
    SetTemplateFont(kTemplateFontPoints);
    // The template's size, widened to hold the bottom row of push buttons at
    // their fixed pixel places (Apply ends at 500 + 76 pixels).
    resize(TemplateRect(0, 0, kTemplateWidth, kTemplateHeight).size().expandedTo(QSize(500 + 76, 0)));
}

CTimingPage::~CTimingPage() = default;

QRect CTimingPage::TemplateRect(int x, int y, int width, int height)
{
    return TemplateUnitRect(x, y, width, height);
}

CTimingPage::RowControls CTimingPage::CreateRow(const RowPlace& place)
{
    RowControls row;
    // Names are right-aligned, white and not bold; the value label shows "0" until the page fills
    // it.
    row.name = CreateCaption(place.nameId, place.name, place.nameX, place.y, place.nameWidth);
    row.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.name->SetTextColor(RGB(255, 255, 255));
    row.name->SetFontBold(false);

    row.value = new CLabel(this, place.valueId);
    row.value->setGeometry(TemplateRect(place.valueX, place.y, place.valueWidth, 9));
    row.value->setAlignment(Qt::AlignCenter);
    row.value->SetText(QStringLiteral("0"));
    SetDlgItem(place.valueId, row.value);

    // Step buttons are 12 x 9 and the slider 57 x 9 template units, all on the row's y.
    row.down = CreatePushButton(place.downId, place.downX, place.y, 12, 9);
    row.up = CreatePushButton(place.upId, place.upX, place.y, 12, 9);

    row.slider = new CBitmapSlider(this, place.sliderId);
    row.slider->setGeometry(TemplateRect(place.sliderX, place.y, 57, 9));
    SetDlgItem(place.sliderId, row.slider);
    // Both the moving and the moved notices count as a touch, so one drag can call OnRowTouched
    // many times; other messages are ignored.
    connect(row.slider, &CBitmapSlider::notify, this, [this](int message, int id, int) {
        if (message == CBitmapSlider::kMovingMessage || message == CBitmapSlider::kMovedMessage) OnSliderMoving(id);
    });
    // The row's index is its push order, which OnCommand and OnSliderMoving search by, so pages
    // must create rows in the order they number them.
    m_rowControls.push_back(row);
    return row;
}

CxSkinButton* CTimingPage::CreateSwitch(int id, int x, int y)
{
    CxSkinButton* button = CreatePushButton(id, x, y, 49, 16);
    button->SetCheckButton(true);
    return button;
}

CLabel* CTimingPage::CreateCaption(int id, const char* text, int x, int y, int width)
{
    auto* label = new CLabel(this, id);
    label->setGeometry(TemplateRect(x, y, width, 9));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->SetText(QString::fromUtf8(text));
    SetDlgItem(id, label);
    return label;
}

CxSkinButton* CTimingPage::CreatePushButton(int id, int x, int y, int width, int height)
{
    auto* button = new CxSkinButton(this, id);
    button->setGeometry(TemplateRect(x, y, width, height));
    SetDlgItem(id, button);
    ConnectCommand(button, id);
    return button;
}

void CTimingPage::CreateFileButtons(int applyId)
{
    m_applyId = applyId;
    // Placed in template units here; SkinPage later moves them to fixed pixel places at a size of
    // 76 x 34.
    CreatePushButton(IDC_SAVE, 226, 261, 43, 12);
    CreatePushButton(IDC_LOAD, 276, 261, 43, 12);
    CreatePushButton(applyId, 323, 261, 43, 12);
}

void CTimingPage::SkinPage(std::initializer_list<int> switches, int buttonsY)
{
    LoadBackground(nullptr, kSkinRoot + "Image.bmp");
    const struct {
        int id;
        const char* folder;
        int x;
    } buttons[] = {{IDC_SAVE, "BN_Save\\Save", 340}, {IDC_LOAD, "BN_Load\\Load", 420}, {m_applyId, "BN_Apply\\Apply", 500}};
    for (const auto& place : buttons) {
        CxSkinButton* button = Button(place.id);
        SetFourStates(button, kSkinRoot + place.folder);
        button->setGeometry(place.x, buttonsY, 76, 34);
    }
    const QString autoFolder = kSkinRoot + "OverClocking\\Auto\\";
    // A switch's up state shows the Auto bitmap and its down state the Manual one.
    for (int id : switches)
        Button(id)->SetSkin(autoFolder + "BN_Auto(Default).bmp", autoFolder + "BN_Manual(Down).bmp",
                            autoFolder + "BN_Auto(Over).bmp", autoFolder + "BN_Auto(Disable).bmp");
}

void CTimingPage::SkinRow(const RowControls& row)
{
    const QString slider = kSkinRoot + "OverClocking\\Slider\\";
    row.slider->SetBitmapChannel(slider + "Channel.bmp", slider + "Channel(Active).bmp", false);
    row.slider->SetBitmapThumb(slider + "Thumb.bmp", slider + "Thumb(Active).bmp", true);
    row.slider->DrawFocusRect(false);
    SetFourStates(row.up, kSkinRoot + "OverClocking\\Add\\Add");
    SetFourStates(row.down, kSkinRoot + "OverClocking\\subtract\\subtract");
}

void CTimingPage::SetCaptionStyle(CLabel* caption)
{
    caption->SetTextColor(kSkinGreen).SetFontBold(true);
}

void CTimingPage::SetValueStyle(CLabel* value)
{
    value->SetTextColor(kSkinCyan);
}

std::optional<std::string> CTimingPage::AskTimingFile(bool save)
{
    return platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(save, timing_file::kFilter, timing_file::kExtension, timing_file::kInitialName));
}

void CTimingPage::WriteBiosItems(const std::vector<BiosWrite>& writes)
{
    frame::FailedWrites failed;
    {
        // Every write runs inside one hardware transaction, whose scope closes before any message
        // box is shown.
        hw::HardwareTransaction transaction;
        for (const BiosWrite& write : writes) {
            // A new check for each write: a value is recorded as known only when SetBiosItem
            // returns nonzero and the check reports it landed; otherwise the item's name is
            // listed, with Unknown telling whether it may have been written.
            const WriteCheck check;
            if (g_pBoard->SetBiosItem(write.item, write.value, write.fixChecksum) != 0 && check.Landed())
                KnowBiosItem(write.item, write.value);
            else
                failed.AddFailed(write.name, check.Unknown());
        }
    }
    // The reboot notice is shown only when no write failed.
    if (failed.Report()) {
        // What CMOS holds, as far as it can be read: where the reading fails
        // (the driver lost), what the board is known to hold.
        if (!frame::ReadAndShow(*this, [this] { ShowBiosValues(); })) ShowKnownValues();
        return;
    }
    platform::ui::MessageBox("The settings will take effect after system reboot!");
}

int CTimingPage::HeldBiosItem(int item)
{
    // A known value stands in for a read only while ShowKnownValues runs; otherwise the item is
    // read each time, and only a successful read refreshes m_known, while a failed read's value is
    // still returned.
    if (m_showingKnown) {
        const auto known = m_known.find(item);
        if (known != m_known.end()) return known->second;
    }
    const frame::ReadCheck check;
    const int value = g_pBoard->GetBiosItem(item);
    if (check.Read()) m_known[item] = value;
    return value;
}

void CTimingPage::ShowKnownValues()
{
    // The flag is raised only around ShowBiosValues, so the HeldBiosItem calls it makes take
    // m_known first.
    m_showingKnown = true;
    ShowBiosValues();
    m_showingKnown = false;
}

std::string CTimingPage::RowName(int row) const
{
    return frame::ShownName(*Row(row).name);
}

std::string CTimingPage::CaptionText(int id) const
{
    return frame::ShownName(*Label(id));
}

bool CTimingPage::OnCommand(int id)
{
    switch (id) {
    // Entering the page writes the default file; on pages that override WriteAutoTimingFile with
    // an empty body this does nothing.
    case ID_PAGE_ENTERED: WriteAutoTimingFile(); return true;
    case IDC_SAVE: SaveTimingFile(); return true;
    case IDC_LOAD: OnLoad(); return true;
    default: break;
    }
    // The Apply id differs from page to page, so it is checked after the switch on the fixed ids.
    if (id == m_applyId) {
        OnApply();
        return true;
    }
    // Scans the rows in index order; an id matching no step button goes to TStackedPage.
    for (std::size_t row = 0; row < m_rowControls.size(); ++row) {
        if (m_rowControls[row].down->Id() == id) {
            OnStepDown(static_cast<int>(row));
            return true;
        }
        if (m_rowControls[row].up->Id() == id) {
            OnStepUp(static_cast<int>(row));
            return true;
        }
    }
    return TStackedPage::OnCommand(id);
}

// The slider clamps the step to its range; the row counts as touched also
// when it was already at the end.
void CTimingPage::OnStepDown(int row)
{
    CBitmapSlider* slider = Row(row).slider;
    slider->SetPos(StepTo(row, slider->GetPos(), -1));
    OnRowTouched(row);
}

void CTimingPage::OnStepUp(int row)
{
    CBitmapSlider* slider = Row(row).slider;
    slider->SetPos(StepTo(row, slider->GetPos(), +1));
    OnRowTouched(row);
}

// The default step is one position; derived pages override it to skip positions.
int CTimingPage::StepTo(int, int position, int step) const
{
    return position + step;
}

void CTimingPage::OnSliderMoving(int id)
{
    for (std::size_t row = 0; row < m_rowControls.size(); ++row)
        if (m_rowControls[row].slider->Id() == id) {
            OnRowTouched(static_cast<int>(row));
            return;
        }
}

void CTimingPage::EnableRow(const RowControls& row, bool enable)
{
    row.slider->setEnabled(enable);
    // Repaint at once so the slider is drawn in its new enabled state.
    row.slider->repaint();
    row.down->setEnabled(enable);
    row.up->setEnabled(enable);
}

bool CTimingPage::RowOpen(int row) const
{
    // Enabled as drawn on the page, whether or not the page itself is shown.
    return Row(row).slider->isEnabledTo(this);
}

void CTimingPage::ShowRow(const RowControls& row, bool show)
{
    // The five controls of a row are shown or hidden together.
    for (QWidget* control : {static_cast<QWidget*>(row.name), static_cast<QWidget*>(row.value),
                             static_cast<QWidget*>(row.down), static_cast<QWidget*>(row.slider),
                             static_cast<QWidget*>(row.up)})
        control->setVisible(show);
}
