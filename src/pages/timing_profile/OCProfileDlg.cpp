/*
 * Shows the six overclocking profiles held in BIOS flash as check buttons, plus a profile loaded
 * from a file, decoding each into header texts and 23 row values. A selected record is read into
 * m_profileView; ShowProfile fills the header and ShowRows the values, reading each item's place
 * through the board's item info and formatting it by board id and board kind. Timing rows in Auto
 * mode show what the memory-timing page stored in "auto.timing", or the live BIOS item when that
 * file is missing. Apply writes the checked slot by index, or the loaded image when no slot is
 * checked. Save and Load move the record to and from .ocprofile files.
 */
#include "pages/timing_profile/OCProfileDlg.h"

#include <QPainter>


#include "frame/FailedWrites.h"
#include "board/BoardText.h"
#include "pages/timing_profile/TemplatePlace.h"
#include "pages/timing_profile/TimingFiles.h"
#include "board/Mainboard.h"
#include "pages/overclock/OcRows.h"
#include "platform/process/Folders.h"
#include "platform/process/IntLines.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/UserFile.h"
#include "platform/ui/Ui.h"

namespace {

using ocprofile::BoardKind;
using ocprofile::ItemInfo;


// File-dialog filter: a description with its pattern, ended by a double bar.
constexpr const char* kFilter = "*.ocprofile(OverClock Profile File)|*.ocprofile||";
// Shown when a loaded file's record does not name this board's id, and Apply stays disabled.
constexpr const char* kNotThisBoard = "The profile can not be applied to your mainboard.";

// The AMD memory-timing rows name their values by the AMD timing page's
// option table: the label of the first position of row k (item 242 + k)
// whose code is code, or "" when none has it.
std::string AmdTimingLabel(int row, int code)
{
    // row indexes the option table, so item 242 is row 0 and item 259 row 17. The empty result
    // becomes "-" through Dash.
    const AmdTimingOption& option = g_AmdTimingOptions[static_cast<std::size_t>(row)];
    for (int position = 0; position < option.Count(); ++position)
        if (option.codes[static_cast<std::size_t>(position)] == code) return option.labels[static_cast<std::size_t>(position)];
    return {};
}

// The template is 399 x 265 dialog units; rows end just above the buttons.
constexpr timing_profile::TemplateScale kProfilePlace{590.0 / 399.0, 1.48};

// A text of the template: id, position, size, text.
struct Text {
    // One header label, in template units.
    int id;
    int x, y, width;
    const char* text;
};

// The caption and value labels of the 23 rows, with their template places.
struct RowPlace {
    // Caption and value label ids of one row, the caption text, and the caption and value x
    // positions in template units.
    int caption;
    int value;
    const char* text;
    int x, y, valueX;
};
// Entry i is profile row i; ShowRows looks up each row's BIOS item by this index and writes the
// result into the entry's value label.
constexpr RowPlace kRowPlaces[ocprofile::kRowCount] = {
    {1329, 1330, "CPU Ratio", 43, 78, 135},
    {1331, 1332, "CPU FSB", 43, 91, 135},
    {1333, 1334, "CPU VCore", 43, 103, 135},
    {1335, 1336, "CPU VTT", 43, 115, 135},
    {1337, 1338, "CPU PLL Voltage", 43, 127, 135},
    {1339, 1340, "PCH 1.05V", 43, 139, 135},
    {1341, 1342, "DRAM Voltage", 215, 90, 303},
    {1343, 1344, "DDR_VREF_CA_A(V)", 215, 102, 303},
    {1345, 1346, "DDR_VREF_CA_B(V)", 215, 114, 303},
    {1347, 1348, "DDR_VREF_DA_A(V)", 215, 126, 303},
    {1349, 1350, "DDR_VREF_DA_B(V)", 215, 138, 303},
    {1351, 1352, "DRAM Configuration", 43, 172, 133},
    {1353, 1354, "Memory Timing", 43, 184, 133},
    {1355, 1358, "CAS Latency (CL)", 43, 196, 133},
    {1359, 1360, "tRCD", 43, 208, 133},
    {1361, 1362, "tRP", 43, 220, 133},
    {1363, 1364, "tRAS", 43, 232, 133},
    {1365, 1366, "tRFC", 215, 172, 295},
    {1367, 1368, "tWR", 215, 184, 295},
    {1369, 1370, "tWTR", 215, 196, 295},
    {1371, 1372, "tRRD", 215, 208, 295},
    {1373, 1374, "tRTP", 215, 220, 295},
    {1375, 1376, "tFAW", 215, 232, 295},
};

// The CPU Ratio row is hidden in the constructor and skipped when values are shown.
constexpr int kCpuRatioRow = 0;
// Rows 12 to 22 are memory timings, shown through ReadAutoTiming.
constexpr int kFirstProfileTimingRow = 12;   // Momery_Timing
// Shown as "Manual", "Auto", or "-" when its item has no place in the image.
constexpr int kTimingModeRow = 11;    // DRAM_Timing_Mode
constexpr int kVrefCaBRow = 8;        // DDR_VREF_CA_B_Voltage
// Value label of the CPU PLL Voltage row, which on one board version also receives the VREF CA B
// text.
constexpr int kPllValue = 1338;

// Board label indexes that replace the voltage captions on boards other than Intel ones.
constexpr int kLabelIndexes[] = {9, 10, 11, 12, 13, 17, 18, 19, 20};
// kLabelRows[i] is the row whose caption becomes board string kLabelIndexes[i]: row 2 (CPU VCore)
// takes string 9, row 10 takes string 20.
constexpr int kLabelRows[] = {2, 3, 4, 5, 6, 7, 8, 9, 10};

// Default, pressed, hover and disabled images, passed to SetSkin in that order.
const char* const kProfileSkin[4] = {"Image\\Default\\BN_Profile\\Null_Default.bmp",
                                     "Image\\Default\\BN_Profile\\Null_Down.bmp",
                                     "Image\\Default\\BN_Profile\\Null_Over.bmp",
                                     "Image\\Default\\BN_Profile\\Null_Disable.bmp"};

// A profile button: the skin with the profile's name over it.
class ProfileButton final : public CxSkinButton {
public:
    using CxSkinButton::CxSkinButton;

protected:
    // Draws the profile name over the skin only when there is a name and the first picture is
    // loaded; white when enabled, grey when disabled.
    void paintEvent(QPaintEvent* event) override
    {
        CxSkinButton::paintEvent(event);
        if (text().isEmpty() || !HasPicture(0)) return;
        QPainter painter(this);
        painter.setPen(isEnabled() ? QColor(255, 255, 255) : QColor(140, 150, 160));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

std::string OptionText(Mainboard& board, int item, int index)
{
    // A negative index gives an empty string, which Dash turns into "-".
    return index < 0 ? std::string() : overclock::ItemOptionText(board, item, index);
}

// Empty text becomes "-", the page's mark for no value.
std::string Dash(const std::string& text) { return text.empty() ? "-" : text; }

}  // namespace


// Built once from kRowPlaces: the caption and value label ids of each row, in row order.
const std::array<std::pair<int, int>, ocprofile::kRowCount>& COCProfileDlg::RowLabels()
{
    static const auto labels = [] {
        std::array<std::pair<int, int>, ocprofile::kRowCount> ids{};
        for (int row = 0; row < ocprofile::kRowCount; ++row) ids[row] = {kRowPlaces[row].caption, kRowPlaces[row].value};
        return ids;
    }();
    return labels;
}

COCProfileDlg::COCProfileDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    // Every label is registered both as a dialog item and in m_labels, the map that Label() and
    // SetText search.
    auto label = [this](int id, int x, int y, int width, const char* text) {
        auto* created = new CLabel(this, id);
        created->setGeometry(kProfilePlace(x, y, width, 11));
        created->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        created->SetTextColor(kSkinWhite);
        created->SetText(QString::fromUtf8(text));
        SetDlgItem(id, created);
        m_labels[id] = created;
    };
    label(IDC_PROFILE_LABEL, 31, 28, 250, "profile");
    const Text header[] = {
        {1312, 31, 45, 62, "Profile date"}, {IDC_DATE, 95, 45, 110, ""},
        {1314, 215, 45, 62, "Profile time"}, {IDC_TIME, 279, 45, 110, ""},
        {1316, 31, 58, 62, "BIOS version"}, {IDC_BIOS_VERSION, 95, 58, 110, ""},
        {1318, 215, 58, 62, "Profile remark"}, {IDC_REMARK, 279, 58, 118, ""},
        {IDC_BASIC_TITLE, 32, 78, 150, "Basic Overclocking"},
        {IDC_ADVANCED_TITLE, 32, 159, 150, "Advanced Overclocking"},
    };
    for (const Text& t : header) label(t.id, t.x, t.y, t.width, t.text);
    for (const RowPlace& row : kRowPlaces) {
        label(row.caption, row.x, row.y, row.valueX - row.x - 2, row.text);
        // Left-column values run to 212 and right-column values to 398: a row at x 43 with its
        // value at 135 gets a caption 90 wide and a value 77 wide.
        label(row.value, row.valueX, row.y, row.x < 200 ? 212 - row.valueX : 398 - row.valueX, "");
    }
    label(IDC_HIDDEN, 300, 28, 60, "");
    m_labels[IDC_HIDDEN]->hide();
    // The CPU Ratio row is created, then hidden.
    m_labels[kRowPlaces[kCpuRatioRow].caption]->hide();
    m_labels[kRowPlaces[kCpuRatioRow].value]->hide();

    // Separators and the section icons.
    for (int y : {17, 70, 151, 241}) {
        auto* line = new QLabel(this);
        line->setGeometry(kProfilePlace(7, y, 379, 7));
        line->setPixmap(LoadSkinPicture(QStringLiteral("Image\\Default\\Bitmap167.bmp")));
        line->setScaledContents(true);
    }
    for (const QPoint& at : {QPoint(6, 24), QPoint(7, 77), QPoint(7, 157)}) {
        auto* icon = new QLabel(this);
        icon->setGeometry(kProfilePlace(at.x(), at.y(), 21, 12));
        icon->setPixmap(LoadSkinPicture(QStringLiteral("Image\\Default\\Bitmap162.bmp")));
        icon->setScaledContents(true);
    }

    // Six slot buttons at 62-unit steps, slot k starting at 7 + 62k, so slot 5 starts at 317.
    for (int k = 0; k < 6; ++k) {
        auto* button = new ProfileButton(this, IDC_PROFILE_FIRST + k);
        button->setGeometry(kProfilePlace(7 + 62 * k, 0, 61, 12));
        button->SetCheckButton(true);
        SetDlgItem(IDC_PROFILE_FIRST + k, button);
        ConnectCommand(button, IDC_PROFILE_FIRST + k);
        m_buttons[IDC_PROFILE_FIRST + k] = button;
    }
    // Save, Load and Apply get their places in OnInitDialog, once skinned.
    for (int id : {IDC_SAVE, IDC_LOAD, IDC_APPLY}) {
        auto* button = new CxSkinButton(this, id);
        SetDlgItem(id, button);
        ConnectCommand(button, id);
        m_buttons[id] = button;
    }
    resize(timing_profile::kPageWidthPx, timing_profile::kPageHeightPx);
}

COCProfileDlg::~COCProfileDlg() = default;

CLabel* COCProfileDlg::Label(int id) const
{
    // nullptr for an id the page never created; SetText checks it, the other callers use known
    // ids.
    const auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : it->second;
}

CxSkinButton* COCProfileDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void COCProfileDlg::SetText(int id, const std::string& text)
{
    if (CLabel* label = Label(id)) label->SetText(QString::fromStdString(text));
}

bool COCProfileDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    LoadBackground(nullptr, QStringLiteral("Image\\Default\\Image.bmp"));
    struct Skinned {
        int id;
        const char* folder;
        const char* name;
        int x;
    };
    for (const Skinned& s : {Skinned{IDC_APPLY, "BN_Apply", "Apply", 500}, Skinned{IDC_LOAD, "BN_Load", "Load", 420},
                             Skinned{IDC_SAVE, "BN_Save", "Save", 340}}) {
        const QString base = QStringLiteral("Image\\Default\\%1\\%2").arg(QLatin1String(s.folder), QLatin1String(s.name));
        m_buttons[s.id]->SetSkin(base + "_Default.bmp", base + "_Down.bmp", base + "_Over.bmp", base + "_Disable.bmp");
        // The pixel row of the template (400) lies below this page area's bottom.
        m_buttons[s.id]->setGeometry(s.x, 404 - 34, 76, 34);
    }
    for (int k = 0; k < 6; ++k)
        m_buttons[IDC_PROFILE_FIRST + k]->SetSkin(kProfileSkin[0], kProfileSkin[1], kProfileSkin[2], kProfileSkin[3]);

    // Without a board only the skins are set: no texts are filled and no profile is read.
    if (!g_pBoard) return true;
    std::string vendor = g_pBoard->GetInfoString(0);
    // Upper-cased so any spelling of "Intel" keeps the template captions.
    for (char& c : vendor) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (vendor != "INTEL") {
        for (std::size_t i = 0; i < std::size(kLabelIndexes); ++i) {
            const RowPlace& row = kRowPlaces[kLabelRows[i]];
            const std::string caption = g_pBoard->GetInfoString(kLabelIndexes[i]);
            SetText(row.caption, caption);
            // An empty board string hides both the caption and the value of its row.
            Label(row.caption)->setVisible(!caption.empty());
            Label(row.value)->setVisible(!caption.empty());
        }
    }
    // Placeholders until a profile is shown.
    for (int id : {IDC_DATE, IDC_TIME, IDC_BIOS_VERSION, IDC_REMARK}) SetText(id, "-");
    for (const RowPlace& row : kRowPlaces) SetText(row.value, "-");
    // AMD boards hide the tFAW row (labels 1375 and 1376).
    if (Kind() == BoardKind::Amd) {
        Label(1375)->hide();
        Label(1376)->hide();
    }
    for (int id : {IDC_DATE, IDC_TIME, IDC_BIOS_VERSION, IDC_REMARK}) Label(id)->SetTextColor(kSkinCyan);
    for (const RowPlace& row : kRowPlaces) Label(row.value)->SetTextColor(kSkinCyan);
    for (int id : {int(IDC_PROFILE_LABEL), int(IDC_BASIC_TITLE), int(IDC_ADVANCED_TITLE)})
        Label(id)->SetTextColor(kSkinGreen).SetFontBold(true);
    // Last, because it may show the first stored profile into the labels styled above.
    InitProfileButtons();
    return true;
}

bool COCProfileDlg::OnCommand(int id)
{
    // Ids IDC_PROFILE_FIRST to IDC_PROFILE_FIRST + 5 are the six slots; k is the slot number.
    if (id >= IDC_PROFILE_FIRST && id < IDC_PROFILE_FIRST + 6) {
        OnProfileButton(id - IDC_PROFILE_FIRST);
        return true;
    }
    switch (id) {
    case IDC_APPLY: OnApply(); return true;
    case IDC_SAVE: SaveProfileFile(); return true;
    case IDC_LOAD: LoadProfileFile(); return true;
    default: return TStackedPage::OnCommand(id);
    }
}

BoardKind COCProfileDlg::Kind()
{
    // The vendor test comes first and matches "AMD" exactly; then an X58 north bridge; anything
    // else is Other.
    if (g_pBoard->GetInfoString(0) == "AMD") return BoardKind::Amd;
    if (g_pBoard->GetInfoString(2) == "X58") return BoardKind::X58;
    return BoardKind::Other;
}

void COCProfileDlg::InitProfileButtons()
{
    int first = -1;
    for (int k = 0; k < 6; ++k) {
        // Each slot is read into the shared view, so after the loop it holds slot 5 until
        // ShowProfile reads the first stored slot again.
        g_pBoard->GetBiosProfile(k, m_profileView.data());
        CxSkinButton* button = m_buttons[IDC_PROFILE_FIRST + k];
        // An unused slot (0xFF name) and a slot without a record are empty alike.
        const bool stored = ocprofile::IsStoredProfile(m_profileView.data());
        button->setEnabled(stored);
        if (!stored) continue;
        button->setText(QString::fromStdString(ocprofile::FieldText(m_profileView.data(), ocprofile::kNameField)));
        if (first < 0) first = k;
    }
    // Apply and Save need at least one stored profile; the first stored slot is then shown and
    // checked.
    m_buttons[IDC_APPLY]->setEnabled(first >= 0);
    m_buttons[IDC_SAVE]->setEnabled(first >= 0);
    if (first < 0) return;
    ShowProfile(first);
    m_buttons[IDC_PROFILE_FIRST + first]->setChecked(true);
}

void COCProfileDlg::OnProfileButton(int k)
{
    CxSkinButton* clicked = m_buttons[IDC_PROFILE_FIRST + k];
    // A click on the already checked button unchecks it; it is checked again so one slot stays
    // selected, and nothing is reloaded.
    if (!clicked->isChecked()) {
        clicked->setChecked(true);
        return;
    }
    for (int other = 0; other < 6; ++other)
        if (other != k) m_buttons[IDC_PROFILE_FIRST + other]->setChecked(false);
    ShowProfile(k);
    // Re-enabled because a loaded file for another board leaves Apply disabled.
    m_buttons[IDC_APPLY]->setEnabled(true);
}

std::uint8_t COCProfileDlg::CmosByte(const ItemInfo& info) const
{
    // The byte at the item's info[2] position inside the image, which starts kImageOffset bytes
    // into the record part of the view.
    return m_profileView[ocprofile::kRecordSize + ocprofile::kImageOffset + info[2]];
}

void COCProfileDlg::ShowProfile(int k)
{
    // Rereads slot k into the view; m_nShown lets ShowHeldValues refresh the rows later.
    g_pBoard->GetBiosProfile(k, m_profileView.data());
    m_nShown = k;
    const std::uint8_t* shown = m_profileView.data() + ocprofile::kRecordSize;
    const std::string name = ocprofile::FieldText(shown, ocprofile::kNameField);
    SetText(IDC_PROFILE_LABEL, "Profile : " + name);
    // The name comes from flash or a file: it proposes a file name, never a folder.
    std::string fileName = name;
    // Path separators are replaced so the proposal stays a file name: "A/B" becomes
    // "A_B.ocprofile".
    for (char& c : fileName)
        if (c == '/' || c == '\\') c = '_';
    m_strProfileFile = fileName + ".ocprofile";
    SetText(IDC_DATE, ocprofile::FieldText(shown, ocprofile::kDateField));
    SetText(IDC_TIME, ocprofile::FieldText(shown, ocprofile::kTimeField));
    SetText(IDC_BIOS_VERSION, ocprofile::FieldText(shown, ocprofile::kBiosVersionField));
    SetText(IDC_REMARK, ocprofile::FieldText(shown, ocprofile::kRemarkField));
    // Each showing also rewrites "profile.rep" beside the program from the item infos ShowRows
    // returns.
    platform::process::SaveOwnFile(platform::process::BesideProgram("profile.rep"), ocprofile::BuildReport(shown, ShowRows()));
}

void COCProfileDlg::ShowHeldValues()
{
    // The Auto timings come from "auto.timing" and the BIOS items, which the
    // memory-timing pages and other profiles change.
    if (g_pBoard && m_nShown >= 0) ShowRows();
}

// Item info is fetched for every row, CPU Ratio included, since the report needs all 23; only the
// display skips that row.
std::array<ItemInfo, ocprofile::kRowCount> COCProfileDlg::ShowRows()
{
    const std::uint8_t* shown = m_profileView.data() + ocprofile::kRecordSize;
    const BoardKind kind = Kind();
    std::array<ItemInfo, ocprofile::kRowCount> infos{};
    for (int row = 0; row < ocprofile::kRowCount; ++row) {
        const int item = ocprofile::RowItem(row, kind);
        ItemInfo& info = infos[static_cast<std::size_t>(row)];
        g_pBoard->GetBiosItemInfo(item, info.data());
        if (row == kCpuRatioRow) continue;
        std::string text;
        // info[2] of 0 means the item has no byte in the image; otherwise the profile's own field
        // decides Manual or Auto.
        if (row == kTimingModeRow)
            text = info[2] == 0                                                                      ? "-"
                 : DramConfigManual(*g_pBoard, ocprofile::FieldValue(shown + ocprofile::kImageOffset, info)) ? "Manual"
                                                                                                     : "Auto";
        else if (row >= kFirstProfileTimingRow)
            text = ReadAutoTiming(info, item);
        else
            text = FormatItemValue(info, item);
        SetText(kRowPlaces[row].value, text);
        // Only on board 5122 in version 5 is the VREF CA B text copied into the PLL value label.
        if (row == kVrefCaBRow && g_pBoard->GetBoardId() == 5122 && g_pBoard->DetectBoardVersion() == 5)
            SetText(kPllValue, text);
    }
    return infos;
}

std::string COCProfileDlg::FormatItemValue(const ItemInfo& info, int item)
{
    Mainboard& board = *g_pBoard;
    // b is the raw image byte of the item; v is the item's field value decoded through its info.
    const int b = CmosByte(info);
    const int v = ocprofile::FieldValue(m_profileView.data() + ocprofile::kRecordSize + ocprofile::kImageOffset, info);
    const int id = board.GetBoardId();
    const bool board5109to5111 = id >= 5109 && id <= 5111;
    auto text = [&board](int option, int index) { return Dash(OptionText(board, option, index)); };
    auto idx = [&board](int bios, int code) { return board.GetIndexOfBiosValue(bios, static_cast<std::uint8_t>(code)); };
    switch (item) {
    case 5:
    // Frequencies are stored as an offset: byte 33 reads "133 MHz" for items 5 and 60, and byte 10
    // reads "200 MHz" for item 224.
    case 60: return board::Format("%d MHz", b + 100);
    case 224: return board::Format("%d MHz", b + 190);
    case 0:
    // Board 5133 stores a BIOS value that is mapped to its option index; other boards store the
    // index itself.
    case 54: return id == 5133 ? text(0, idx(0, v)) : text(0, b);
    case 1:
    case 59:
        // Boards 5109-5111 store the index relative to the item's default index, so their byte is
        // added to it.
        if (id == 5104 || id == 5134) return text(1, idx(59, v));
        if (board5109to5111) return text(1, b + board.GetItem1DefaultIndex());
        if (id == 5115) return "-";
        return text(1, b);
    case 7:
        // A value of 0 shows the item's default option.
        if (v == 0) return text(3, board.GetItem3DefaultIndex());
        return text(3, board5109to5111 ? b + board.GetItem3DefaultIndex() : b);
    case 4:
    case 57:
        if (v == 0) return text(4, board.GetItem4DefaultIndex());
        return text(4, board5109to5111 ? b + board.GetItem4DefaultIndex() : b);
    case 8:
    case 58:
        // QB5135's item 2 is the graphics clock, which no setting records.
        if (id == 5126 || id == 5128 || id == 5135) return "-";
        return text(2, b + board.GetItem2DefaultIndex());
    case 9:
    case 10:
    case 11:
    case 12: {
        const std::string northBridge = board.GetInfoString(2);
        // Only P55 and Q57 boards show these items; value 0 falls back to the default option found
        // by label.
        if (northBridge != "P55" && northBridge != "Q57") return "-";
        return v != 0 ? text(7, b) : text(7, board.GetDefaultIndexByLabel(0));
    }
    case 62:
    case 63:
    case 64: return text(7, idx(62, v));
    case 231: return text(1, idx(231, b));
    case 232:
        if (id == 5122) return board.DetectBoardVersion() == 5 ? text(2, idx(232, v)) : "-";
        return text(2, idx(232, b));
    case 233: return text(7, idx(233, b));
    case 234: return text(3, idx(234, b));
    case 235:
        if (id == 5122 && board.DetectBoardVersion() != 5) return text(4, idx(235, b));
        return text(4, b);
    case 236:
        // On 5122 other than version 5, v is one above the option index, with 0 kept at option 0.
        if (id == 5122) return board.DetectBoardVersion() == 5 ? text(2, idx(232, v)) : text(8, v == 0 ? 0 : v - 1);
        return id == 5133 ? text(8, v) : text(3, v);
    case 238: return text(0, idx(238, v));
    default: return "-";
    }
}

std::string COCProfileDlg::ReadAutoTiming(const ItemInfo& info, int item)
{
    const int v = ocprofile::FieldValue(m_profileView.data() + ocprofile::kRecordSize + ocprofile::kImageOffset, info);
    // AMD rows name their code through the AMD option table; items outside 242-259 show "-".
    if (Kind() == BoardKind::Amd) {
        if (item < 242 || item > 259) return "-";
        return Dash(AmdTimingLabel(item - 242, v));
    }
    // A non-zero profile value is a manual timing and is shown as it stands; 0 means Auto.
    if (v != 0) return board::Format("%d", v);
    // Auto: the value the memory-timing page measured, from its "auto.timing"
    // (line item - 11).
    if (const auto lines = platform::process::IntLines::LoadOwn(timing_file::AutoTimingPath())) {
        if (item < 12) return "-";
        // Index item - 12 counting from 0: item 13 reads index 1, just after the configuration
        // switch at index 0.
        const auto value = lines->At(static_cast<std::size_t>(item - 12));
        return value ? board::Format("%d", static_cast<int>(*value)) : "-";
    }
    // Without the file, a Manual configuration leaves no Auto value to show; otherwise the low
    // byte of the current BIOS item is shown.
    if (DramConfigManual(*g_pBoard)) return "-";
    return board::Format("%d", static_cast<int>(g_pBoard->GetBiosItem(item) & 0xFF));
}

void COCProfileDlg::OnApply()
{
    // The first slot that is both enabled and checked; k reaches 6 after a file load unchecks
    // every slot, and then the loaded image is written.
    int k = 0;
    while (k < 6 && !(m_buttons[IDC_PROFILE_FIRST + k]->isEnabled() && m_buttons[IDC_PROFILE_FIRST + k]->isChecked())) ++k;
    // The profile's CMOS image is one write: it lands whole or not at all
    // (or, its answer lost with the driver, it may have landed).
    const WriteCheck check;
    const bool landed =
        k < 6 ? g_pBoard->WriteBiosProfile(k, nullptr) != 0
              : g_pBoard->WriteBiosProfile(PROFILE_LOADED,
                                           m_profileView.data() + ocprofile::kRecordSize + ocprofile::kImageOffset) != 0;
    // Failure names the slot by its button text, or the loaded profile, and passes on whether the
    // outcome is unknown.
    if (!landed) {
        frame::FailedWrites failed;
        failed.AddFailed(k < 6 ? "BIOS profile " + m_buttons[IDC_PROFILE_FIRST + k]->text().toStdString()
                               : std::string("the loaded BIOS profile"),
                         check.Unknown());
        failed.Report();
        return;
    }
    platform::ui::MessageBox("The settings will take effect after system reboot!");
}

void COCProfileDlg::SaveProfileFile()
{
    // The dialog proposes the name ShowProfile derived from the profile's name.
    const auto path = platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(true, kFilter, "ocprofile", m_strProfileFile));
    if (!path) return;
    // Encodes the whole view, the record read from the slot or file.
    if (!platform::process::WriteFileAtomically(*path, ocprofile::EncodeFile(m_profileView.data())))
        platform::ui::ReportUnsavedFile(*path, "The profile");
}

void COCProfileDlg::LoadProfileFile()
{
    const auto path = platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(false, kFilter, "ocprofile", "*.ocprofile"));
    if (!path) return;

    platform::process::ReadFailure failure{};
    // Reading stops at kRecordSize bytes; a larger file is not read and ends up in the wrong-size
    // message below.
    const auto bytes = platform::process::ReadUserFile(*path, ocprofile::kRecordSize, &failure);
    if (!bytes && failure != platform::process::ReadFailure::TooLarge) {
        platform::ui::ReportUnreadableFile(*path);
        return;
    }
    ocprofile::Record record{};
    // A longer file is refused unread, and told apart like a shorter one.
    switch (bytes ? ocprofile::DecodeFile(*bytes, record) : ocprofile::FileCheck::WrongSize) {
    case ocprofile::FileCheck::WrongSize:
        platform::ui::MessageBox("The file " + *path + " is not a profile: a profile file is 354 bytes long.",
                                 platform::ui::kIconError);
        return;
    case ocprofile::FileCheck::WrongHeader:
        platform::ui::MessageBox("The file " + *path + " is not a profile: it does not begin with a profile header.",
                                 platform::ui::kIconError);
        return;
    case ocprofile::FileCheck::Ok: break;
    }

    // The view is cleared first, then the decoded record is copied to its start.
    m_profileView.fill(0);
    std::copy(record.begin(), record.end(), m_profileView.begin());
    ShowProfile(PROFILE_LOADED);
    // With no slot checked, OnApply writes the loaded image rather than a slot.
    for (int k = 0; k < 6; ++k) m_buttons[IDC_PROFILE_FIRST + k]->setChecked(false);
    // Apply is allowed only when the record names this board's id.
    const bool ours = ocprofile::NamesBoard(m_profileView.data(), g_pBoard->GetBoardId());
    m_buttons[IDC_APPLY]->setEnabled(ours);
    if (!ours) platform::ui::MessageBox(kNotThisBoard);
}
