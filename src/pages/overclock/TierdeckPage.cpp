#include "pages/overclock/TierdeckPage.h"

#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "frame/AppState.h"
#include "frame/AskShowing.h"
#include "frame/FailedWrites.h"
#include "frame/ReadBack.h"
#include "frame/GuiTurn.h"
#include "frame/OutOfRangeValues.h"
#include "frame/PageIds.h"
#include "frame/ModeWrites.h"
#include "frame/WaitCursor.h"
#include "hw/clockgen/ClockGen.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Ui.h"

using overclock::OcRow;
using overclock::OcSettingsFile;
using overclock::RowGroup;
using overclock::RowType;

namespace {

constexpr const char* kBackground = "Image\\Default\\Image.bmp";
// Items 0-10, whose defaults "default.oc" holds.
constexpr int kItemCount = 11;

// The program's own bitmaps (channels, thumbs, separators, icons), drawn with the skins.
QString ResourceBitmap(int id)
{
    return QStringLiteral("Image\\Default\\Bitmap%1.bmp").arg(id);
}

// A skinned button's four pictures from its stem ("Image\Default\BN_Save\Save").
void SetSkinStem(CxSkinButton& button, const QString& stem)
{
    button.SetSkin(stem + "_Default.bmp", stem + "_Down.bmp", stem + "_Over.bmp", stem + "_Disable.bmp");
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A file's value as an int, far from overflow when a shift is added.
int Narrow(long value)
{
    return static_cast<int>(std::clamp<long>(value, INT_MIN / 4, INT_MAX / 4));
}

int Truncate(float value)
{
    return static_cast<int>(std::trunc(value));
}

// Why a user's file leaves a row as it is.
constexpr const char* kLockedReason = "locked";
constexpr const char* kNotFromFileReason = "not set from a file";

std::atomic<int> g_ownPendingBaseClock{0};
std::atomic<std::uint32_t> g_refreshMs{CTierdeckPage::kRefreshMs};

}  // namespace

std::atomic<int>& PendingBaseClock()
{
    std::atomic<int>* app = frame::AppPendingBaseClock();
    return app ? *app : g_ownPendingBaseClock;
}

void CTierdeckPage::SetRefreshPeriod(std::uint32_t ms)
{
    g_refreshMs = ms;
}

const std::array<CTierdeckPage::Preset, 4>& CTierdeckPage::Presets()
{
    static const std::array<Preset, 4> presets = {{
        {IDC_PRESET_COOLING, 0, kCoolingSlot},
        {IDC_PRESET_DEFAULT, 1, kDefaultSlot},
        {IDC_PRESET_CINEMA, 2, kCinemaSlot},
        {IDC_PRESET_GAME, 3, kGameSlot},
    }};
    return presets;
}

QRect CTierdeckPage::OcRect(int x, int y, int width, int height)
{
    return TemplateUnitRect(x, y, width, height);
}

CTierdeckPage::CTierdeckPage(unsigned templateId, const Layout& layout, QWidget* parent)
    : TStackedPage(templateId, parent)
{
    // The refresh reads the board on its own.
    Worker(kRefreshSlot).MakePoll();
    SetTemplateFont(kFontPoints);
    BuildControls(layout);
    resize(OcRect(0, 0, 400, 284).size());
}

CTierdeckPage::~CTierdeckPage()
{
    // The workers post to this page and read its plan: they end before it does.
    StopWorkers();
}

void CTierdeckPage::StopWorkers()
{
    for (frame::WorkerThread& worker : m_threads) worker.RequestStop();
    for (frame::WorkerThread& worker : m_threads) worker.Join();
}

Mainboard& CTierdeckPage::Board() const
{
    return *g_pBoard;
}

// --- controls ---

void CTierdeckPage::BuildControls(const Layout& layout)
{
    auto label = [this](int id, QRect rect, const char* text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* control = new CLabel(this, id);
        control->setGeometry(rect);
        control->setAlignment(align);
        control->SetTextColor(RGB(255, 255, 255));
        control->SetText(QString::fromUtf8(text));
        SetDlgItem(id, control);
        m_labels[id] = control;
        return control;
    };
    auto button = [this](int id, QRect rect, bool checkable) {
        auto* control = new CxSkinButton(this, id);
        control->setGeometry(rect);
        control->SetCheckButton(checkable);
        SetDlgItem(id, control);
        ConnectCommand(control, id);
        m_buttons[id] = control;
        return control;
    };
    auto picture = [this](int id, QRect rect, int bitmap) {
        auto* control = new QLabel(this);
        control->setGeometry(rect);
        control->setScaledContents(true);
        control->setPixmap(LoadSkinPicture(ResourceBitmap(bitmap)));
        if (id) SetDlgItem(id, control);
        return control;
    };

    // Presets, status line, pictures and group captions.
    for (const auto& [id, x] : {std::pair{IDC_PRESET_COOLING, 15}, {IDC_PRESET_DEFAULT, 109}, {IDC_PRESET_CINEMA, 203},
                                {IDC_PRESET_GAME, 297}})
        button(id, OcRect(x, 0, 89, 12), true);
    m_pMatrix = new CMatrixStatic(this, IDC_MATRIX);
    m_pMatrix->setGeometry(OcRect(42, layout.matrixY, 264, 10));
    m_pMatrix->hide();
    SetDlgItem(IDC_MATRIX, m_pMatrix);
    label(IDC_CORE_FREQ_CAPTION, OcRect(30, layout.statusY, 50, 11), "");
    label(IDC_CPU_CLOCK, OcRect(80, layout.statusY, 57, 11), "");
    label(IDC_RATIO_CAPTION, OcRect(149, layout.statusY, 36, 11), "Ratio");
    label(IDC_RATIO, OcRect(200, layout.statusY, 48, 11), "");
    for (int y : layout.separatorY) picture(0, OcRect(6, y, 379, 7), 167);
    picture(0, OcRect(6, layout.clockIconY, 21, 20), 162);
    m_pVrefIcon = picture(IDC_VREF_ICON, OcRect(6, layout.vrefIconY, 21, 20), 162);
    picture(0, OcRect(198, layout.vrefIconY, 21, 20), 160);
    label(IDC_GROUP_CLOCK, OcRect(31, layout.clockCaptionY, 134, 8), "OverClock / OverVoltage");
    label(IDC_GROUP_VREF, OcRect(30, layout.groupCaptionY, 70, 8), "DDR VREF");
    label(IDC_GROUP_FAN, OcRect(222, layout.groupCaptionY, 70, 8), "Threshold");

    // The rows.
    for (const RowPlace& place : layout.rows) {
        const auto& all = overclock::AllRows();
        const auto it = std::find_if(all.begin(), all.end(), [&](const OcRow& row) { return row.slider == place.slider; });
        if (it == all.end()) continue;
        const OcRow& row = *it;
        m_rows.push_back(&row);
        struct Columns {
            int caption, captionWidth, value, valueWidth, minus, slider, sliderWidth, plus;
        };
        // The template's places, with each caption reaching left to its
        // column's edge and each value to its step button, so that the texts
        // fit in the fonts of this desktop (the right-aligned captions end
        // where the template ends them).
        Columns c{6, 93, 113, 38, 152, 164, 172, 337};
        if (row.Group() == RowGroup::Vref) c = {0, 76, 87, 28, 115, 127, 57, 185};
        if (row.Group() == RowGroup::Fan) c = {198, 59, 270, 34, 304, 316, 57, 374};
        if (row.type == RowType::Ratio) c.captionWidth = 94;
        label(row.caption, OcRect(c.caption, place.labelY, c.captionWidth, 8), row.templateCaption,
              Qt::AlignRight | Qt::AlignVCenter);
        label(row.value, OcRect(c.value, place.labelY, c.valueWidth, 8), "");
        auto* slider = new CBitmapSlider(this, row.slider);
        slider->setGeometry(OcRect(c.slider, place.sliderY, c.sliderWidth, 9));
        SetDlgItem(row.slider, slider);
        m_sliders[row.slider] = slider;
        connect(slider, &CBitmapSlider::notify, this, [this](int message, int id, int) {
            if (message == CBitmapSlider::kMovingMessage) OnSliderMoving(id);
            else OnSliderMoved(id);
        });
        if (row.minus) {
            button(row.minus, OcRect(c.minus, place.buttonY, 12, 9), false);
            button(row.plus, OcRect(c.plus, place.buttonY, 12, 9), false);
        }
    }

    // Bottom line.
    button(IDC_WISP_CHECK, OcRect(6, 254, 57, 12), true)->hide();
    m_pEdit = new QLineEdit(this);
    m_pEdit->setGeometry(OcRect(141, 250, 36, 14));
    m_pEdit->hide();
    SetDlgItem(IDC_EDIT, m_pEdit);
    button(IDC_CANCEL, OcRect(199, 254, 43, 12), false)->hide();
    button(IDC_SAVE, OcRect(250, 254, 43, 12), false);
    button(IDC_LOAD, OcRect(301, 254, 43, 12), false);
    button(IDC_APPLY, OcRect(layout.applyX, 254, 43, 12), false);
}

CBitmapSlider* CTierdeckPage::Slider(int id) const
{
    const auto it = m_sliders.find(id);
    return it == m_sliders.end() ? nullptr : it->second;
}

CLabel* CTierdeckPage::Label(int id) const
{
    const auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : it->second;
}

CxSkinButton* CTierdeckPage::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

const OcRow* CTierdeckPage::RowOfSlider(int slider) const
{
    for (const OcRow* row : m_rows)
        if (row->slider == slider) return row;
    return nullptr;
}

const OcRow* CTierdeckPage::ItemRow(int item) const
{
    for (const OcRow* row : m_rows)
        if (row->IsItem() && row->number == item) return row;
    return nullptr;
}

const OcRow* CTierdeckPage::FanRow(int fan) const
{
    for (const OcRow* row : m_rows)
        if (row->type == RowType::Fan && row->number == fan) return row;
    return nullptr;
}

bool CTierdeckPage::RowShown(const OcRow& row) const
{
    const CBitmapSlider* slider = Slider(row.slider);
    return slider && !slider->isHidden();
}

void CTierdeckPage::ShowControl(int id, bool show)
{
    if (QWidget* control = GetDlgItem(id)) control->setVisible(show);
}

void CTierdeckPage::EnableControl(int id, bool enable)
{
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable);
}

void CTierdeckPage::ShowRow(const OcRow& row, bool show)
{
    for (int id : {row.slider, row.minus, row.plus, row.value, row.caption})
        if (id) ShowControl(id, show);
}

void CTierdeckPage::EnableRow(const OcRow& row, bool enable)
{
    for (int id : {row.slider, row.minus, row.plus})
        if (id) EnableControl(id, enable);
}

void CTierdeckPage::HoldRow(const OcRow& row)
{
    m_heldRows.insert(&row);
    EnableRow(row, false);
}

bool CTierdeckPage::RowEnabled(const OcRow& row) const
{
    const CBitmapSlider* slider = Slider(row.slider);
    return slider && slider->isEnabledTo(this);
}

void CTierdeckPage::ShowLock(bool locked)
{
    m_oneButtonLocked = locked;
    for (const OcRow* row : m_rows)
        if (HeldByOneButtonLock(*row) && !m_heldRows.count(row)) EnableRow(*row, !locked);
}

void CTierdeckPage::ReadLock()
{
    ShowLock(ReadOneButtonLock());
}

void CTierdeckPage::OnSetActive()
{
    if (!g_pBoard) return;
    frame::HardwareTurn turn(kBusyRetryMs);
    // Where a chip does not answer, the page keeps what it showed, and what
    // it knew of the board.
    const std::map<const OcRow*, KnownValue> known = m_known;
    if (!frame::ReadAndShow(*this, [this] {
        ReadLock();
        if (!m_bShowLiveValues) return;  // the user's own positions wait for Apply
        const CurrentValues values = ReadCurrentValues();
        for (const OcRow* row : m_rows)
            if (row->IsItem()) Slider(row->slider)->SetPos(overclock::ItemCurrentIndex(Board(), row->number));
        ShowCurrentValues(values);
        ShowHeldPreset(values);
    }))
        m_known = known;
}

void CTierdeckPage::MoveRow(const OcRow& row, QRect slider, QRect minus, QRect plus, QRect value, QRect caption)
{
    // The slider goes where it is told and keeps the size of its channel
    // bitmap. The step buttons and labels keep the size of every other row's
    // and line up with the slider: the step buttons just outside its ends
    // where their places would reach over it, the labels from their given
    // left edges and widths.
    CBitmapSlider* channel = Slider(row.slider);
    if (!channel) return;
    channel->move(slider.topLeft());
    const QRect track = channel->geometry();
    auto alongTrack = [&](QWidget* control, int x, int width) {
        if (!control) return;
        const int height = control->height();
        control->setGeometry(x, track.center().y() - (height - 1) / 2, width, height);
        control->update();
    };
    if (QWidget* button = GetDlgItem(row.minus))
        alongTrack(button, std::min(minus.x(), track.left() - button->width()), button->width());
    if (QWidget* button = GetDlgItem(row.plus))
        alongTrack(button, std::max(plus.x(), track.right() + 1), button->width());
    alongTrack(GetDlgItem(row.value), value.x(), value.width());
    alongTrack(GetDlgItem(row.caption), caption.x(), caption.width());
    channel->update();
}

void CTierdeckPage::SetCaption(int id, const std::string& text)
{
    if (CLabel* label = Label(id)) label->SetText(Q(text));
}

std::string CTierdeckPage::RowName(const OcRow& row) const
{
    return frame::ShownName(*Label(row.caption));
}

std::string CTierdeckPage::BoardText(int index) const
{
    return Board().GetInfoString(index);
}

bool CTierdeckPage::TextsEmpty(std::initializer_list<int> indices) const
{
    return std::all_of(indices.begin(), indices.end(), [this](int index) { return BoardText(index).empty(); });
}

// --- set-up ---

bool CTierdeckPage::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    LoadBackground(nullptr, QString::fromLatin1(kBackground));
    LoadSkins();
    SetUpSliders();
    ShowRowsByBoard();
    ReadLock();
    SetCaptions();
    StartRefreshThread();
    const CurrentValues values = ReadCurrentValues();
    ShowCurrentValues(values);
    InitPresetChecks(values);
    m_bShowLiveValues = true;
    return true;
}

void CTierdeckPage::LoadSkins()
{
    const QString root = QStringLiteral("Image\\Default\\");
    SetSkinStem(*Button(IDC_PRESET_DEFAULT), root + "OverClocking\\Default\\Default");
    SetSkinStem(*Button(IDC_PRESET_CINEMA), root + "OverClocking\\Cinema\\Cinema");
    SetSkinStem(*Button(IDC_PRESET_COOLING), root + "OverClocking\\Cooling\\Cooling");
    SetSkinStem(*Button(IDC_PRESET_GAME), root + "OverClocking\\Game\\Game");
    SetSkinStem(*Button(IDC_SAVE), root + "BN_Save\\Save");
    SetSkinStem(*Button(IDC_LOAD), root + "BN_Load\\Load");
    SetSkinStem(*Button(IDC_APPLY), root + "BN_Apply\\Apply");
    SetSkinStem(*Button(IDC_CANCEL), root + "BN_Cancel\\Cancel");
    for (const OcRow* row : m_rows) {
        if (!row->minus) continue;
        SetSkinStem(*Button(row->plus), root + "OverClocking\\Add\\Add");
        SetSkinStem(*Button(row->minus), root + "OverClocking\\subtract\\subtract");
    }
    // The push buttons sit at fixed pixel places.
    for (const auto& [id, x] : {std::pair{IDC_SAVE, 340}, {IDC_LOAD, 420}, {IDC_APPLY, 500}, {IDC_CANCEL, 260}}) {
        Button(id)->setGeometry(x, 400, 76, 34);
        Button(id)->update();
    }
    for (const OcRow* row : m_rows) Label(row->value)->SetTextColor(kValueColor);
    for (int id : {IDC_GROUP_CLOCK, IDC_GROUP_VREF, IDC_GROUP_FAN}) Label(id)->SetTextColor(kGreen).SetFontBold(true);
    Label(IDC_CORE_FREQ_CAPTION)->SetText(QStringLiteral("Core Freq.")).SetFontSize(kStatusPoints).SetFontBold(true);
    Label(IDC_CPU_CLOCK)->SetTextColor(kGreen).SetFontSize(kStatusPoints).SetFontBold(true);
}

void CTierdeckPage::SetUpSliders()
{
    Mainboard& board = Board();
    for (const OcRow* row : m_rows) {
        CBitmapSlider& slider = *Slider(row->slider);
        const bool longChannel = row->Group() == RowGroup::Clock;
        slider.SetBitmapChannel(ResourceBitmap(longChannel ? 140 : 142), ResourceBitmap(longChannel ? 139 : 143));
        slider.SetBitmapThumb(ResourceBitmap(155), ResourceBitmap(138), true, 0xFF000000);
        slider.DrawFocusRect(false, false);
        switch (row->type) {
        case RowType::BaseClock: {
            const auto [low, high] = BaseClockRange();
            slider.SetRange(low, high, false);
            break;
        }
        case RowType::Ratio:
            slider.SetRange(9, 24, false);
            slider.SetPos(Truncate(board.GetCpuRatio()));
            break;
        case RowType::Item:
            slider.SetRange(0, overclock::ItemMaxIndex(board, row->number), false);
            slider.SetPos(overclock::ItemCurrentIndex(board, row->number));
            break;
        case RowType::Fan:
            slider.SetRange(0, 5000, false);
            slider.SetPos(1000);
            break;
        }
        slider.SetMargin(0, 0, 0, 0);
        if (row->type == RowType::BaseClock) slider.setCursor(Qt::PointingHandCursor);
    }
}

void CTierdeckPage::StartRefreshThread()
{
    Worker(kRefreshSlot).Start([this](frame::WorkerThread& worker) { RefreshThreadProc(worker); });
    Label(IDC_RATIO_CAPTION)->SetText(QStringLiteral("Ratio")).SetFontSize(kStatusPoints).SetFontBold(true);
    m_ratio = Board().GetCpuRatio();
    Label(IDC_RATIO)
        ->SetText(Q(board::Format("x %0.1f", static_cast<double>(m_ratio))))
        .SetTextColor(kGreen)
        .SetFontSize(kStatusPoints)
        .SetFontBold(true);
}

void CTierdeckPage::InitPresetChecks(const CurrentValues& values)
{
    Mainboard& board = Board();
    m_defaultLines = DefaultLines(OcSettingsFile::KeptDefaults(MeasuredDefaults(values.clock), DefaultBounds()));
    // The stored mode is the preset chosen last; under the one-button lock
    // only Default is offered. Either is shown chosen only while the board
    // holds its values (the user may have applied others since).
    if (board.IsOCWispButtonOff() && board.GetBiosItem(39) == 0) {
        m_chosenMode = 1;
        for (int id : {IDC_PRESET_COOLING, IDC_PRESET_CINEMA, IDC_PRESET_GAME}) Button(id)->setEnabled(false);
    } else {
        m_chosenMode = board.GetOCMode();
    }
    ShowHeldPreset(values);
}

bool CTierdeckPage::HoldsPreset(int mode, const CurrentValues& values)
{
    if (!OcSettingsFile::ModeShift(mode)) return false;
    // What the preset reads: "default.oc", or before it is written, the defaults it will hold.
    auto lines = OcSettingsFile::Read(OcSettingsFile::DefaultPath());
    if (!lines) lines = platform::process::IntLines::Parse(platform::process::FormatIntLines(m_defaultLines));
    const Job job = PlanLines(mode, *lines, false, &values);
    auto held = [](const std::map<int, int>& byNumber, int number, const std::function<bool(int)>& same) {
        const auto it = byNumber.find(number);
        return it != byNumber.end() && same(it->second);
    };
    return std::all_of(job.steps.begin(), job.steps.end(), [&](const Step& step) {
        switch (step.op) {
        case Step::BaseClock: return values.clock == step.value;
        case Step::Item:
            return held(values.indices, step.number,
                        [&](int index) { return overclock::SameOption(Board(), step.number, index, step.value); });
        case Step::Fan: return held(values.fans, step.number, [&](int rpm) { return rpm == step.value; });
        case Step::Restore: return true;
        }
        return false;
    });
}

void CTierdeckPage::ShowHeldPreset(const CurrentValues& values)
{
    const bool held = HoldsPreset(m_chosenMode, values);
    for (const Preset& preset : Presets()) Button(preset.id)->setChecked(held && preset.mode == m_chosenMode);
}

// --- rows ---

bool CTierdeckPage::OnCommand(int id)
{
    if (id == ID_PAGE_ENTERED) WriteDefaultOcFile();
    else if (id == IDC_APPLY) OnApply();
    else if (id == IDC_SAVE) SaveOcFile();
    else if (id == IDC_LOAD) OnLoadSettings();
    else if (id == ID_LOAD_DEFAULT_SETTINGS) OnLoadDefaultSettings();
    else if (id == IDC_WISP_CHECK) OnWispCheck();
    else if (id == IDC_CANCEL) {
        m_pEdit->hide();
        Button(IDC_CANCEL)->hide();
    } else if (std::any_of(Presets().begin(), Presets().end(), [id](const Preset& p) { return p.id == id; })) {
        OnPreset(id);
    } else if (const OcRow* row = overclock::RowOfControl(m_rows, id); row && row->minus && (id == row->minus || id == row->plus)) {
        OnStep(id);
    } else {
        return false;
    }
    return true;
}

void CTierdeckPage::MarkChanged(const OcRow& row)
{
    if (row.bit >= 0) m_dwChangedRows.fetch_or(1u << row.bit);
}

void CTierdeckPage::Unmark(const OcRow& row)
{
    if (row.bit >= 0) m_dwChangedRows.fetch_and(~(1u << row.bit));
    if (row.type == RowType::BaseClock) PendingBaseClock() = Slider(row.slider)->GetPos();
}

void CTierdeckPage::UncheckPresets()
{
    for (const Preset& preset : Presets()) Button(preset.id)->setChecked(false);
}

void CTierdeckPage::SetPendingBaseClock(int mhz)
{
    PendingBaseClock() = mhz;
    Label(RowOfSlider(2200)->value)->SetText(Q(board::Format("%d MHz", mhz)));
}

void CTierdeckPage::ShowItemValue(const OcRow& row)
{
    CBitmapSlider& slider = *Slider(row.slider);
    CLabel& value = *Label(row.value);
    value.SetTextColor(Board().IsNotRecommended(slider.GetPos(), row.kind) ? kNotRecommendedColor : kValueColor);
    value.SetText(Q(overclock::ItemOptionText(Board(), row.number, slider.GetPos())));
}

void CTierdeckPage::ShowRowValue(const OcRow& row)
{
    const int pos = Slider(row.slider)->GetPos();
    switch (row.type) {
    case RowType::BaseClock: Label(row.value)->SetText(Q(board::Format("%d MHz", pos))); break;
    case RowType::Item: ShowItemValue(row); break;
    case RowType::Ratio: Label(row.value)->SetText(Q(board::Format("x %d", pos))); break;
    case RowType::Fan: Label(row.value)->SetText(Q(board::Format("%d rpm", pos))); break;
    }
}

void CTierdeckPage::OnStep(int id)
{
    const OcRow* row = overclock::RowOfControl(m_rows, id);
    if (!row || !row->minus) return;
    const int step = id == row->plus ? 1 : -1;
    CBitmapSlider& slider = *Slider(row->slider);
    switch (row->type) {
    case RowType::Item:
        // Under the one-button lock a step moves nothing; the row is still marked.
        ReadLock();
        if (!(OneButtonLocked() && HeldByOneButtonLock(*row))) {
            slider.SetPos(slider.GetPos() + step);
            ShowItemValue(*row);
            m_bShowLiveValues = false;
            UncheckPresets();
        }
        break;
    case RowType::BaseClock:
        slider.SetPos(slider.GetPos() + step);
        SetPendingBaseClock(slider.GetPos());
        m_bShowLiveValues = false;
        UncheckPresets();
        break;
    case RowType::Fan:
        // A step first drops to the 100-rpm grid.
        slider.SetPos((slider.GetPos() / 100 + step) * 100);
        Label(row->value)->SetText(Q(board::Format("%d rpm", slider.GetPos())));
        UncheckPresets();
        break;
    case RowType::Ratio:
        return;
    }
    MarkChanged(*row);
}

void CTierdeckPage::OnSliderChanged(int id)
{
    const OcRow* row = RowOfSlider(id);
    if (!row) return;
    const int pos = Slider(id)->GetPos();
    ShowRowValue(*row);
    switch (row->type) {
    case RowType::BaseClock:
        PendingBaseClock() = pos;
        m_bShowLiveValues = false;
        break;
    case RowType::Item: m_bShowLiveValues = false; break;
    case RowType::Ratio: return;
    case RowType::Fan: break;
    }
    UncheckPresets();
    MarkChanged(*row);
}

bool CTierdeckPage::Confirm(const OcRow& row, int index, bool apply)
{
    const std::string text = frame::NotRecommendedQuestion(*Label(row.caption));
    const QRect area = frame::RowArea({Slider(row.slider), Label(row.value), Label(row.caption), Button(row.minus),
                                       Button(row.plus)});
    // Apply's Cancel drops the row's change: the row shows the board's option at once.
    std::function<int()> held;
    if (apply) held = [this, &row] { return overclock::ItemCurrentIndex(Board(), row.number); };
    return frame::AskShowing(
        *Slider(row.slider), *Label(row.value), index, [&] { ShowItemValue(row); },
        [&] { return platform::ui::MessageBox(text, platform::ui::kOkCancel, platform::ui::kAppCaption) == platform::ui::kIdOk; },
        area, held);
}

// --- apply ---

void CTierdeckPage::OnApply()
{
    // An apply under way keeps the rows changed meanwhile for the next one.
    if (Worker(kApplySlot).Running()) return;
    const std::uint32_t bits = m_dwChangedRows.exchange(0);
    ReadLock();

    std::vector<const OcRow*> byBit = m_rows;
    std::sort(byBit.begin(), byBit.end(), [](const OcRow* a, const OcRow* b) { return a->bit < b->bit; });
    Job job;
    job.readRatio = true;
    std::set<int> reread;  // kinds an earlier row of this apply puts back to the board's value
    for (const OcRow* row : byBit) {
        if (row->bit < 0 || !(bits & (1u << row->bit))) continue;
        // A row the page does not show, or draws disabled, is never written.
        if (!RowShown(*row) || !RowEnabled(*row)) continue;
        const int pos = Slider(row->slider)->GetPos();
        switch (row->type) {
        case RowType::BaseClock:
            job.steps.push_back({Step::BaseClock, 0, PendingBaseClock().load()});
            break;
        case RowType::Fan:
            job.steps.push_back({Step::Fan, row->number, pos});
            break;
        case RowType::Item: {
            if (!Handles(*row)) break;
            if (!reread.count(row->kind)) {
                // Asked here, before the worker claims the hardware.
                if (Board().IsNotRecommended(pos, row->kind) && !Confirm(*row, pos, true))
                    job.steps.push_back({Step::Restore, row->number, 0});
                else
                    job.steps.push_back({Step::Item, row->number, pos});
            } else {
                // An earlier row's write sets this one, so Apply does not write
                // the user's value: the row shows what the board holds until
                // that write reads it back.
                Slider(row->slider)->SetPos(overclock::ItemCurrentIndex(Board(), row->number));
                ShowItemValue(*row);
            }
            for (int kind : RestoresAfter(row->kind)) {
                const auto other = std::find_if(m_rows.begin(), m_rows.end(), [kind](const OcRow* r) { return r->kind == kind; });
                if (other == m_rows.end() || !Handles(**other)) continue;
                job.steps.push_back({Step::Restore, (*other)->number, 0});
                reread.insert(kind);
            }
            break;
        }
        case RowType::Ratio:
            break;
        }
    }
    // The rows show what Apply writes until it has written: only then does
    // the refresh show the board's values again.
    job.readHeld = true;
    StartJob(kApplySlot, job, kApplyPollMs, [this, job](const Outcome& outcome) {
        ShowOutcome(outcome, job);
        if (outcome.read) ShowHeldPreset(outcome.current);
        m_bShowLiveValues = true;
    });
}

CTierdeckPage::Outcome CTierdeckPage::Run(const Job& job, const std::function<bool()>& stop)
{
    Mainboard& board = Board();
    Outcome outcome;
    // The board's BIOS records that failed are asked for after each write of
    // this turn; none from before it counts here.
    board.TakeUnrecordedBiosItems();
    auto recorded = [&board] { return board.TakeUnrecordedBiosItems().empty(); };
    // Each reading is checked apart from the writes before it.
    auto reading = [&outcome](auto read) {
        const frame::ReadCheck check;
        auto value = read();
        if (!check.Read()) outcome.read = false;
        return value;
    };
    // The row's option as read back, where it could be read.
    auto readBack = [&board](int item) -> std::optional<int> {
        const frame::ReadCheck check;
        const int index = overclock::ItemCurrentIndex(board, item);
        if (!check.Read()) return std::nullopt;
        return index;
    };
    // A write whose chip requests did not all take is not written, or, where
    // the driver was lost with one of them in hand, of unknown outcome. One
    // that took without its BIOS record lasts until the next start. (A BIOS
    // record a setter makes along is judged apart: its failure leaves the
    // chip's value in effect.)
    auto fate = [](const WriteCheck& check, bool kept) {
        if (check.ChipLanded()) return kept ? Fate::Written : Fate::NotKept;
        return check.ChipUnknown() ? Fate::Unknown : Fate::NotWritten;
    };
    for (const Step& step : job.steps) {
        if (stop()) return outcome;
        switch (step.op) {
        case Step::BaseClock: {
            ClockGen::TakeLandedStep();
            const WriteCheck check;
            board.SetBaseClock(step.value);
            RowWrite write{step.op, step.number, step.value, fate(check, recorded()), std::nullopt, std::nullopt};
            // A ramp stopped part-way runs at its last step answered as done.
            if (const int landed = ClockGen::TakeLandedStep(); landed && write.fate != Fate::Written && write.fate != Fate::NotKept)
                write.known = landed;
            outcome.writes.push_back(write);
            break;
        }
        case Step::Item: {
            // A chip that answered the write yet holds another option did not
            // take it. (Its read-back compares with option 0 as well when the
            // chip went silent.)
            const WriteCheck check;
            overclock::SetItem(board, step.number, step.value);
            RowWrite write{step.op, step.number, step.value, fate(check, recorded()), std::nullopt, std::nullopt};
            write.read = readBack(step.number);
            if (write.read && !overclock::SameOption(board, step.number, *write.read, step.value) &&
                (write.fate == Fate::Written || write.fate == Fate::NotKept))
                write.fate = Fate::NotWritten;
            outcome.writes.push_back(write);
            break;
        }
        case Step::Fan:
            board.SetFanAlarmLimit(step.number, step.value);
            outcome.writes.push_back({step.op, step.number, step.value, Fate::Written, std::nullopt, std::nullopt});
            break;
        case Step::Restore:
            if (const std::optional<int> index = readBack(step.number)) outcome.restored.emplace_back(step.number, *index);
            break;
        }
    }
    if (stop()) return outcome;
    if (job.readRatio) outcome.ratio = reading([&board] { return board.GetCpuRatio(); });
    if (job.readCurrent || job.readHeld || !outcome.ClockInEffect()) outcome.current = reading([this] { return ReadCurrentValues(); });
    if (job.readVersion) outcome.version = reading([&board] { return board.DetectBoardVersion(); });
    if (job.readGate) outcome.gate = reading([this] { return ReadPresetGate(); });
    // Once the driver is lost nothing read before it shows what the board holds now.
    if (platform::driver::DriverLost()) outcome.read = false;
    return outcome;
}

void CTierdeckPage::StartJob(int slot, Job job, std::uint32_t pollMs, std::function<void(const Outcome&)> done)
{
    Worker(slot).Start([this, job = std::move(job), pollMs, done = std::move(done),
                        told = frame::HoldWriteOutcome()](frame::WorkerThread& worker) {
        CPersistentWaitCursor wait;
        auto stop = [this, &worker] { return Stopped() || worker.StopRequested(); };
        if (stop() || !frame::HardwareBusy().Claim(pollMs, &worker)) return;
        std::optional<Outcome> outcome;
        if (!stop()) {
            Outcome result = Run(job, stop);
            if (!stop()) outcome = std::move(result);
        }
        frame::HardwareBusy().Release();
        // What the writes brought back waits while a question about a row is
        // open; it is told after the driver's loss too.
        if (outcome) frame::PostWriteOutcome(this, told, [done, result = *outcome] { done(result); });
    });
}

bool CTierdeckPage::Outcome::AllInEffect() const
{
    return std::all_of(writes.begin(), writes.end(),
                       [](const RowWrite& write) { return write.fate == Fate::Written || write.fate == Fate::NotKept; });
}

bool CTierdeckPage::Outcome::ClockInEffect() const
{
    return std::all_of(writes.begin(), writes.end(), [](const RowWrite& write) {
        return write.op != Step::BaseClock || write.fate == Fate::Written || write.fate == Fate::NotKept;
    });
}

const OcRow* CTierdeckPage::RowOf(const RowWrite& write) const
{
    switch (write.op) {
    case Step::BaseClock: return RowOfSlider(2200);
    case Step::Item: return ItemRow(write.number);
    case Step::Fan: return FanRow(write.number);
    case Step::Restore: return nullptr;
    }
    return nullptr;
}

void CTierdeckPage::ShowOutcome(const Outcome& outcome, const Job& job)
{
    // Each row shows the last value the board is known to hold: the value
    // written where its write took, the one read back where that was read,
    // and otherwise the one it showed as the board's before the action (a
    // clock ramp stopped part-way: its last step that took). Nothing read
    // after a failed reading is drawn. A row whose write did not take, may
    // not have taken, or will not outlast a restart is named.
    const bool read = outcome.read;
    frame::FailedWrites failed;
    for (const RowWrite& write : outcome.writes) {
        const OcRow* row = RowOf(write);
        if (!row) continue;
        switch (write.fate) {
        case Fate::Written: break;
        case Fate::NotWritten: failed.Add(RowName(*row)); break;
        case Fate::Unknown: failed.AddUnknown(RowName(*row)); break;
        case Fate::NotKept: failed.AddNotKept(RowName(*row)); break;
        }
        if (row->type == RowType::Fan) continue;  // the page's own limit, set whatever became of the chips
        const bool inEffect = write.fate == Fate::Written || write.fate == Fate::NotKept;
        if (write.read) ShowKnown(*row, *write.read);
        else if (inEffect) ShowKnown(*row, write.value);
        else if (write.known) ShowKnown(*row, *write.known);
        else if (const auto known = m_known.find(row); known != m_known.end()) ShowKnown(*row, known->second.pos, known->second.text);
    }
    for (const auto& [item, index] : outcome.restored) RestoreRow(item, index);
    if (read && job.readRatio) {
        m_ratio = outcome.ratio;
        CBitmapSlider& ratio = *Slider(2206);
        ratio.SetPos(Truncate(outcome.ratio));
        Label(1083)->SetText(Q(board::Format("x %d", ratio.GetPos())));
    }
    // The clock the board holds when its write did not land.
    if (read && (job.readCurrent || !outcome.ClockInEffect())) ShowCurrentValues(outcome.current);
    else ShowClockFigures();
    failed.Report();
}

void CTierdeckPage::ShowKnown(const OcRow& row, int pos, const QString& text)
{
    Slider(row.slider)->SetPos(pos);
    if (row.type == RowType::BaseClock) {
        Label(row.value)->SetText(Q(board::Format("%d MHz", Slider(row.slider)->GetPos())));
    } else if (row.IsItem()) {
        ShowItemValue(row);
        if (!text.isEmpty()) Label(row.value)->SetText(text);
    } else {
        ShowRowValue(row);
    }
    Unmark(row);
    m_known[&row] = {Slider(row.slider)->GetPos(), Label(row.value)->text()};
}

void CTierdeckPage::NoteKnownRows()
{
    for (const OcRow* row : m_rows)
        if (row->IsItem() || row->type == RowType::BaseClock)
            m_known[row] = {Slider(row->slider)->GetPos(), Label(row->value)->text()};
}

void CTierdeckPage::ShowClockFigures()
{
    // As the refresh shows them: the clock times the ratio last read.
    const int clock = Slider(2200)->GetPos();
    Label(1073)->SetText(Q(board::Format("%d MHz", clock)));
    Label(IDC_CPU_CLOCK)->SetText(Q(board::Format("%.1f MHz", static_cast<double>(static_cast<float>(clock) * m_ratio))));
}

void CTierdeckPage::RestoreRow(int item, int index)
{
    const OcRow* row = ItemRow(item);
    if (!row) return;
    ShowKnown(*row, index);
}

// --- current values and the refresh ---

CTierdeckPage::CurrentValues CTierdeckPage::ReadCurrentValues()
{
    CurrentValues values;
    for (const OcRow* row : m_rows)
        if (row->IsItem()) {
            values.texts[row->number] = overclock::ItemCurrentText(Board(), row->number);
            values.indices[row->number] = overclock::ItemCurrentIndex(Board(), row->number);
        }
    for (const OcRow* row : m_rows)
        if (row->type == RowType::Fan) values.fans[row->number] = Board().GetFanAlarmLimit(row->number);
    values.clock = Board().GetBaseClock();
    return values;
}

void CTierdeckPage::ShowCurrentValues(const CurrentValues& values)
{
    CBitmapSlider& clock = *Slider(2200);
    CLabel& clockText = *Label(1073);
    clockText.SetText(Q(board::Format("%d MHz", clock.GetPos())));
    for (const OcRow* row : m_rows) {
        if (row->IsItem()) {
            // The board's option replaces whatever the row held for Apply.
            if (const auto index = values.indices.find(row->number); index != values.indices.end()) {
                Slider(row->slider)->SetPos(index->second);
                Unmark(*row);
            }
            CLabel& value = *Label(row->value);
            const auto text = values.texts.find(row->number);
            value.SetText(Q(text == values.texts.end() ? std::string() : text->second));
            value.SetTextColor(Board().IsNotRecommended(Slider(row->slider)->GetPos(), row->kind) ? kNotRecommendedColor
                                                                                                 : kValueColor);
        } else if (row->type == RowType::Fan) {
            Label(row->value)->SetText(Q(board::Format("%d rpm", Slider(row->slider)->GetPos())));
        }
    }
    // An unreadable clock (below 100 MHz) shows as 133 MHz.
    clock.SetPos(values.clock < 100 ? 133 : values.clock);
    Unmark(*RowOfSlider(2200));
    clockText.SetText(Q(board::Format("%d MHz", clock.GetPos())));
    clockText.repaint();
    Label(IDC_CPU_CLOCK)->SetText(Q(board::Format("%d MHz", clock.GetPos() * Slider(2206)->GetPos())));
    NoteKnownRows();
}

CTierdeckPage::PresetGate CTierdeckPage::ReadPresetGate()
{
    PresetGate gate;
    gate.settingOn = Board().GetBiosItem(39) != 0;
    if (!gate.settingOn) gate.switchOff = Board().IsOCWispButtonOff();
    gate.limit = 150;
    return gate;
}

void CTierdeckPage::RefreshThreadProc(frame::WorkerThread& worker)
{
    while (!worker.StopRequested()) {
        if (Stopped()) return;
        // Another holder's turn: look again shortly, so the live values never
        // miss more than about one period.
        if (!frame::HardwareBusy().TryClaimFor(worker)) {
            // This page's own worker holds it, perhaps moving the base clock
            // in steps seconds apart: the clock, one read of the chip, shows
            // how far it has gone, once a period.
            if (JobRunning() && frame::PollGoesOn(worker)) {
                const frame::ReadCheck read;
                const int clock = Board().GetBaseClock();
                if (read.Read()) platform::ui::PostToGui(this, [this, clock] { ShowRampClock(clock); });
                worker.SleepFor(g_refreshMs);
            } else {
                worker.SleepFor(kBusyRetryMs);
            }
            continue;
        }
        if (Stopped()) {
            frame::HardwareBusy().Release();
            return;
        }
        Mainboard& board = Board();
        LiveReading reading;
        const frame::ReadCheck read;
        reading.clock = board.GetBaseClock();
        reading.ratio = board.GetCpuRatio();
        for (const OcRow* row : m_rows)
            if (row->IsItem() && row->number != 5 && row->number != 6) {
                reading.texts[row->number] = overclock::ItemCurrentText(board, row->number);
                reading.indices[row->number] = overclock::ItemCurrentIndex(board, row->number);
            }
        reading.locked = ReadOneButtonLock();
        if (reading.clock >= 100 && reading.clock <= LiveClockMax() && m_bShowLiveValues) reading.gate = ReadPresetGate();
        reading.read = read.Read();
        // Posted while the flag is held: a job that writes after this reading
        // posts what it did behind it, so a reading never lands after the writes.
        platform::ui::PostToGui(this, [this, reading] { ShowLiveValues(reading); });
        frame::HardwareBusy().Release();
        ++m_refreshPasses;
        worker.SleepFor(g_refreshMs);
    }
}

void CTierdeckPage::ShowLiveValues(const LiveReading& reading)
{
    // A clock outside the window, or a row the user is choosing, freezes the page's displays.
    // So does an open question about a row's value, and a pass that could not read the board.
    if (!reading.read || reading.clock < 100 || reading.clock > LiveClockMax() || !m_bShowLiveValues || frame::QuestionOpen()) return;
    ShowLock(reading.locked);
    // The rows the board's values replace no longer hold anything for Apply.
    Label(1073)->SetText(Q(board::Format("%d MHz", reading.clock)));
    Slider(2200)->SetPos(reading.clock);
    Unmark(*RowOfSlider(2200));
    m_known[RowOfSlider(2200)] = {Slider(2200)->GetPos(), Label(1073)->text()};
    for (const auto& [item, text] : reading.texts) {
        if (item == 0 && !TakesLiveItem0(text)) continue;
        const OcRow* row = ItemRow(item);
        if (!row) continue;
        Label(row->value)->SetText(Q(text));
        if (const auto index = reading.indices.find(item); index != reading.indices.end()) {
            Slider(row->slider)->SetPos(index->second);
            Unmark(*row);
            m_known[row] = {Slider(row->slider)->GetPos(), Label(row->value)->text()};
        }
    }
    m_ratio = reading.ratio;
    const QString ratio = Q(board::Format("x %.1f", static_cast<double>(reading.ratio)));
    Label(1083)->SetText(ratio);
    Label(IDC_RATIO)->SetText(ratio);
    const double cpuClock = static_cast<double>(static_cast<float>(reading.clock) * reading.ratio);
    Label(IDC_CPU_CLOCK)->SetText(Q(board::Format("%.1f MHz", cpuClock)));
    if (reading.gate) ApplyPresetGate(*reading.gate, reading.clock);
}

bool CTierdeckPage::JobRunning()
{
    for (int slot = kRefreshSlot + 1; slot < kSlotCount; ++slot)
        if (Worker(slot).Running()) return true;
    return false;
}

void CTierdeckPage::ShowRampClock(int clock)
{
    // Only the label follows the ramp: the row keeps the clock being applied
    // until the writes are done and the refresh shows the board again.
    if (clock < 100 || clock > LiveClockMax() || frame::QuestionOpen()) return;
    Label(1073)->SetText(Q(board::Format("%d MHz", clock)));
}

void CTierdeckPage::ApplyPresetGate(const PresetGate& gate, int clock)
{
    if (gate.settingOn) {
        for (const Preset& preset : Presets()) Button(preset.id)->setEnabled(clock < gate.limit);
    } else if (gate.switchOff) {
        for (int id : {IDC_PRESET_CINEMA, IDC_PRESET_COOLING, IDC_PRESET_GAME}) Button(id)->setEnabled(false);
    }
}

void CTierdeckPage::LockPresets(const Outcome& outcome)
{
    // The worker's end must not free what the one-button state locks.
    if (outcome.gate) ApplyPresetGate(*outcome.gate, outcome.current.clock);
}

// --- presets ---

void CTierdeckPage::OnPreset(int id)
{
    // Once the driver is lost nothing reaches the chips: a preset clicked
    // then starts nothing and is no mode of the board.
    if (platform::driver::DriverLost()) return;
    const auto preset = std::find_if(Presets().begin(), Presets().end(), [id](const Preset& p) { return p.id == id; });
    // A click on the preset shown as chosen applies it again: the rows may
    // hold other values by now. The chosen preset stays chosen.
    Button(id)->setChecked(true);
    m_bShowLiveValues = true;
    for (const Preset& other : Presets())
        if (other.id != id) Button(other.id)->setChecked(false);
    m_chosenMode = preset->mode;
    // A preset whose worker still runs is not started twice.
    if (Worker(preset->slot).Running()) return;
    std::optional<Job> job = PlanFile(preset->mode, OcSettingsFile::DefaultPath(), false);
    if (!job) return;
    job->readGate = true;
    auto enableOthers = [this, id](bool enable) {
        for (const Preset& other : Presets())
            if (other.id != id) Button(other.id)->setEnabled(enable);
    };
    enableOthers(false);
    // An ending of the run waits for the preset until it is the board's mode
    // (or has failed): the hold goes with the outcome to the page.
    StartJob(preset->slot, *job, PresetPollMs(),
             [this, job = *job, enableOthers, mode = preset->mode, writes = frame::HoldModeWrites()](const Outcome& outcome) {
        // The preset is the board's mode once its writes have landed: while
        // they run, the mode before it is in effect. One whose writes did not
        // all land (the driver lost among them) leaves the mode before it chosen.
        if (outcome.AllInEffect() && !platform::driver::DriverLost())
            Board().SetOCMode(mode);
        else
            m_chosenMode = Board().GetOCMode();
        ShowOutcome(outcome, job);
        enableOthers(true);
        if (!outcome.read) return;
        ShowHeldPreset(outcome.current);
        LockPresets(outcome);
    });
}

void CTierdeckPage::OnWispCheck()
{
    const bool checked = Button(IDC_WISP_CHECK)->isChecked();
    if (checked) platform::ui::MessageBox(kWispText, platform::ui::kOk, platform::ui::kAppCaption);
    if (Board().SetBiosItem(39, checked ? 0 : 1, true) == 0) {
        frame::FailedWrites failed;
        failed.Add("OC Wisp");
        failed.Report();
        // The check as CMOS holds it; as shown, where that cannot be read.
        frame::ReadAndShow(*this, [this] {
            Button(IDC_WISP_CHECK)->setChecked(Board().GetBiosItem(39) == 0);
            ReadLock();
        });
        return;
    }
    frame::ReadAndShow(*this, [this] { ReadLock(); });
}

// --- settings files ---

std::optional<int> CTierdeckPage::FileItemIndex(const OcRow& row, long value, const OcSettingsFile::Shift& shift)
{
    if (row.number == 5 || row.number == 6) return std::nullopt;
    return Narrow(value) + shift.items;
}

std::optional<CTierdeckPage::Job> CTierdeckPage::PlanFile(int mode, const std::string& path, bool ask)
{
    const auto lines = OcSettingsFile::Read(path);
    if (!lines) return std::nullopt;
    ReadLock();
    return PlanLines(mode, *lines, ask);
}

CTierdeckPage::Job CTierdeckPage::PlanLines(int mode, const platform::process::IntLines& lines, bool ask,
                                            const CurrentValues* held)
{
    const auto shift = OcSettingsFile::ModeShift(mode);
    Job job;
    job.readCurrent = true;
    std::vector<const OcRow*> byLine = m_rows;
    std::sort(byLine.begin(), byLine.end(), [](const OcRow* a, const OcRow* b) { return a->line < b->line; });
    frame::OutOfRangeValues outOfRange;
    for (const OcRow* row : byLine) {
        // A missing or malformed line, a row hidden when the file was written
        // (-1) and a row the page does not show are left alone.
        const std::optional<long> value = lines.At(static_cast<std::size_t>(row->line - 1));
        if (!value || *value < 0 || !RowShown(*row)) continue;
        CBitmapSlider& slider = *Slider(row->slider);
        // Where the row stands: as shown, or as the board holds it.
        int position = slider.GetPos();
        if (held && row->type == RowType::BaseClock) {
            position = held->clock;
        } else if (held) {
            const std::map<int, int>& byNumber = row->type == RowType::Fan ? held->fans : held->indices;
            if (const auto it = byNumber.find(row->number); it != byNumber.end()) position = it->second;
        }
        const std::string name = RowName(*row);
        // A value the row cannot take is not applied: the row is named.
        auto inRange = [&] { return outOfRange.Check(*value, slider.GetRangeMin(), slider.GetRangeMax(), name); };
        // A user's file whose value this page does not apply to a row that
        // shows another names the row too; a preset passes such rows over.
        auto notApplied = [&](long target, const char* reason) {
            if (ask && target != position) outOfRange.NotApplied(name, reason);
        };
        // A row drawn disabled (the one-button lock, this board version) is never changed.
        const bool locked = !RowEnabled(*row);
        // The row shows target, while a later row's question is open too; what
        // is written is what the slider can show.
        auto set = [&](int target) {
            if (held) return std::clamp(target, slider.GetRangeMin(), slider.GetRangeMax());
            if (target != position) job.changesRows = true;
            slider.SetPos(target);
            Unmark(*row);
            ShowRowValue(*row);
            return slider.GetPos();
        };
        switch (row->type) {
        case RowType::BaseClock: {
            // A stored clock below 100 MHz is no reading; in a user's file it is out of range.
            if (!shift || (*value < 100 && !ask) || !inRange()) break;
            const int target = std::clamp(Narrow(*value) + shift->clock, slider.GetRangeMin(), slider.GetRangeMax());
            if (locked) {
                notApplied(target, kLockedReason);
                break;
            }
            job.steps.push_back({Step::BaseClock, 0, set(target)});
            break;
        }
        case RowType::Item: {
            if (!shift) break;
            const std::optional<int> target = FileItemIndex(*row, *value, *shift);
            if (!target) {
                notApplied(*value, kNotFromFileReason);
                break;
            }
            if (!inRange()) break;
            int index = std::clamp(*target, slider.GetRangeMin(), slider.GetRangeMax());
            if (locked) {
                notApplied(index, kLockedReason);
                break;
            }
            if (ComparesOnLoad(*row) && position == *target) break;
            if (Board().IsNotRecommended(index, row->kind)) {
                if (ask) {
                    if (!Confirm(*row, index, false)) break;
                } else {
                    const std::optional<int> nearest = NearestRecommended(*row, index, Narrow(*value));
                    if (!nearest) break;
                    index = *nearest;
                }
            }
            job.steps.push_back({Step::Item, row->number, set(index)});
            break;
        }
        case RowType::Fan:
            if (!inRange()) break;
            if (locked) {
                notApplied(*value, kLockedReason);
                break;
            }
            if (position == *value) break;
            job.steps.push_back({Step::Fan, row->number, set(Narrow(*value))});
            break;
        case RowType::Ratio:
            // The ratio line records the ratio the file was saved at; the page never sets it.
            notApplied(*value, kNotFromFileReason);
            break;
        }
    }
    if (!held) outOfRange.Report();
    return job;
}

std::optional<int> CTierdeckPage::NearestRecommended(const OcRow& row, int index, int toward)
{
    const CBitmapSlider& slider = *Slider(row.slider);
    const int first = toward < index ? -1 : 1;
    for (int distance = 1; distance <= slider.GetRangeMax() - slider.GetRangeMin(); ++distance) {
        for (int direction : {first, -first}) {
            const int option = index + direction * distance;
            if (option < slider.GetRangeMin() || option > slider.GetRangeMax()) continue;
            if (!Board().IsNotRecommended(option, row.kind)) return option;
        }
    }
    return std::nullopt;
}

std::vector<long> CTierdeckPage::FileLines(const std::function<long(const OcRow&)>& valueOf) const
{
    int count = 0;
    for (const OcRow* row : m_rows) count = std::max(count, row->line);
    std::vector<long> lines(static_cast<std::size_t>(count), OcSettingsFile::kHiddenRow);
    for (const OcRow* row : m_rows)
        if (RowShown(*row)) lines[static_cast<std::size_t>(row->line - 1)] = valueOf(*row);
    return lines;
}

void CTierdeckPage::SaveOcFile()
{
    const auto path = platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(true, OcSettingsFile::kFilter, OcSettingsFile::kExtension, OcSettingsFile::kProposedName));
    if (!path) return;
    if (!OcSettingsFile::Write(*path, FileLines([this](const OcRow& row) { return Slider(row.slider)->GetPos(); })))
        platform::ui::ReportUnsavedFile(*path);
}

void CTierdeckPage::WriteDefaultOcFile()
{
    if (!WriteDefaultOnce()) return;
    // The board as it reads in the GUI thread's turn, now or once the
    // hardware is free.
    frame::RunInGuiTurn(this, [this] {
        Mainboard& board = Board();
        int clock = 0;
        for (int read = 0; read < 20; ++read)
            if ((clock = board.GetBaseClock()) >= OcSettingsFile::kLowestClock) break;
        // Every line as the board held it when this machine started, whichever run this is.
        WriteDefaultOcFile(OcSettingsFile::StartDefaults(MeasuredDefaults(clock), DefaultBounds()));
    });
}

void CTierdeckPage::WriteDefaultOcFile(const OcSettingsFile::Defaults& defaults)
{
    bool& once = WriteDefaultOnce();
    if (!once) return;
    OcSettingsFile::WriteDefault(DefaultLines(defaults));
    once = false;
}

OcSettingsFile::Defaults CTierdeckPage::MeasuredDefaults(int clock)
{
    OcSettingsFile::Defaults defaults{clock, {}};
    for (int item = 0; item < kItemCount; ++item) defaults.items.push_back(ItemDefaultIndex(Board(), item));
    return defaults;
}

OcSettingsFile::Bounds CTierdeckPage::DefaultBounds()
{
    const auto [low, high] = BaseClockRange();
    OcSettingsFile::Bounds bounds{low, high, {}};
    for (int item = 0; item < kItemCount; ++item) bounds.highestIndex.push_back(overclock::ItemMaxIndex(Board(), item));
    return bounds;
}

std::vector<long> CTierdeckPage::DefaultLines(const OcSettingsFile::Defaults& defaults)
{
    return FileLines([&defaults](const OcRow& row) -> long {
        switch (row.type) {
        case RowType::BaseClock: return defaults.clock;
        case RowType::Ratio: return 9;
        case RowType::Item: return defaults.items.at(static_cast<std::size_t>(row.number));
        case RowType::Fan: return 1000;
        }
        return OcSettingsFile::kHiddenRow;
    });
}

void CTierdeckPage::OnLoadSettings()
{
    if (Worker(kLoadSlot).Running()) return;
    const auto path = platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(false, OcSettingsFile::kFilter, OcSettingsFile::kExtension, OcSettingsFile::kProposedName));
    if (!path) return;
    m_strLoadPathName = *path;
    m_strLoadFileName = OcSettingsFile::FileNameOf(*path);
    const int mode = m_strLoadFileName == OcSettingsFile::kDefaultName ? Board().GetOCMode() : 1;
    // The file the user picked, wherever it lies; its values outside the
    // recommended window are confirmed like Apply's.
    std::optional<Job> job = PlanFile(mode, m_strLoadPathName, true);
    if (!job) {
        platform::ui::ReportUnreadableFile(m_strLoadPathName);
        return;
    }
    // The rows now hold the file's values, not a preset's.
    if (job->changesRows) UncheckPresets();
    job->readVersion = ReadsVersionAfterLoad();
    job->readGate = true;
    for (const Preset& preset : Presets()) Button(preset.id)->setEnabled(false);
    StartJob(kLoadSlot, *job, PresetPollMs(), [this, job = *job](const Outcome& outcome) {
        ShowOutcome(outcome, job);
        for (const Preset& preset : Presets()) Button(preset.id)->setEnabled(true);
        if (!outcome.read) return;
        ShowHeldPreset(outcome.current);
        LockPresets(outcome);
        AfterLoad(outcome.version);
    });
}

void CTierdeckPage::OnLoadDefaultSettings()
{
    const std::optional<Job> job = PlanFile(Board().GetOCMode(), OcSettingsFile::DefaultPath(), false);
    if (!job) return;
    // In the GUI thread's turn, now or once the hardware is free; what did
    // not land is told once the turn is over.
    frame::RunInGuiTurn(this, [this, job = *job, told = frame::HoldWriteOutcome()] {
        Outcome outcome = Run(job, [] { return false; });
        frame::PostWriteOutcome(this, told, [this, job, outcome = std::move(outcome)] {
            ShowOutcome(outcome, job);
            if (outcome.read) ShowHeldPreset(outcome.current);
        });
    });
}
