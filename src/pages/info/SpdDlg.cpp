/*
 * Shows the memory modules found on the board's SMBus, one at a time, with a timing grid for the
 * one shown. ScanDimms probes six SPD addresses in turn and reads byte 2 for the memory type. DDR3
 * modules are decoded here from raw SPD bytes, and DDR2 modules through a DDR2SPD decoder. Each
 * module that passes its read check adds one text record and its address to two vectors that stay
 * parallel by index. OnInitDialog scans and then fills the grid for the first module, and the
 * next-module button steps through both vectors together, wrapping round at the end.
 */
#include "pages/info/SpdDlg.h"

#include <memory>
#include <new>
#include <optional>

#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "frame/ReadBack.h"
#include "hw/smbus/SMBus.h"
#include "hw/spd/DDR2SPD.h"
#include "platform/ui/Ui.h"

using info_page::kValueColor;

namespace {

// Control ids of this page. The caption and title statics use literal ids in the constructor, and
// 1099 and 1100 are also the ids given to SetTitles.
enum : int {
    IDC_NEXT_DIMM = 1012,
    IDC_SLOT_NAME = 1101,
    IDC_MODULE_SIZE = 1102,
    IDC_PART_NUMBER = 1103,
    IDC_MAX_BANDWIDTH = 1104,
    IDC_SERIAL_NUMBER = 1105,
    IDC_MANUFACTURER = 1106,
    IDC_WEEK_YEAR = 1107,
    IDC_TIMING_GRID = 1222,
};

// SPD addresses probed in this order, two apart. SlotName numbers slots from them, so 0xA0 is
// DIMM1 and 0xAA is DIMM6 unless a board exception applies.
constexpr std::uint8_t kSpdAddresses[] = {0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA};
// Values of SPD byte 2 that ScanDimms accepts. Any other value, including the 0 that ReadSpd
// returns without an SMBus, skips the slot.
constexpr std::uint8_t kTypeDdr2 = 8;
constexpr std::uint8_t kTypeDdr3 = 11;

// Module sizes by SPD byte 4, for one rank and for two ranks.
constexpr const char* kOneRankSizes[] = {
    "0x01;512 MBytes;",
    "0x02;1024 MBytes (1 GB);",
    "0x03;2048 MBytes (2 GB);",
    "0x04;4096 MBytes (4 GB);",
};
// Chosen by ModuleSizeText when the rank field equals 1. Each entry is a hex key and a size text
// separated by ';'.
constexpr const char* kTwoRankSizes[] = {
    "0x01;1024 MBytes (1 GB);",
    "0x02;2048 MBytes (2 GB);",
    "0x03;4096 MBytes (4 GB);",
    "0x04;8192 MBytes (8 GB);",
};

// DDR3 speed names by the clock in MHz (first and last clock of each band).
struct SpeedBand {
    // Inclusive clock band, so that SpeedName's truncated MHz value still matches, for example 666
    // for a nominal 667.
    int first;
    int last;
    const char* name;
};
constexpr SpeedBand kSpeedBands[] = {
    {532, 534, "DDR3-1066 (533MHz)"},  {665, 667, "DDR3-1333 (667MHz)"},  {799, 801, "DDR3-1600 (800MHz)"},
    {1065, 1067, "DDR3-2133 (1067MHz)"}, {1332, 1334, "DDR3-2666 (1333MHz)"}, {1665, 1667, "DDR3-3333 (1667MHz)"},
};

// Titles of grid rows 1 to 7. Row 0 holds the column names.
const char* const kGridRowTitles[] = {"Frequency", "CAS# Latency", "RAS# to CAS#", "RAS# Precharge",
                                      "tRAS",      "tRC",          "Voltage"};
// One header row plus the seven titled rows.
constexpr int kGridRows = 8;

// Inclusive SPD byte ranges: 18 part-number bytes and 4 serial bytes.
constexpr int kPartNumberFirst = 128, kPartNumberLast = 145;
constexpr int kSerialFirst = 122, kSerialLast = 125;

}  // namespace

CSPDDlg::CSPDDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    m_statics.Create(*this, {
        {1099, 8, 4, 200, 11, "Memory Slot Selection"},
        {1129, 16, 18, 62, 10, "Slot"},
        {IDC_SLOT_NAME, 80, 18, 50, 10, ""},
        {1123, 16, 32, 62, 10, "Module Size"},
        {IDC_MODULE_SIZE, 80, 32, 200, 10, ""},
        {1126, 16, 44, 62, 10, "Part Number"},
        {IDC_PART_NUMBER, 80, 44, 200, 10, ""},
        {1124, 16, 56, 62, 10, "Max Bandwidth"},
        {IDC_MAX_BANDWIDTH, 80, 56, 200, 10, ""},
        {1127, 16, 68, 62, 10, "Serial Number"},
        {IDC_SERIAL_NUMBER, 80, 68, 200, 10, ""},
        {1125, 16, 80, 62, 10, "Manufacturer"},
        {IDC_MANUFACTURER, 80, 80, 200, 10, ""},
        {1128, 16, 92, 62, 10, "Week/Year"},
        {IDC_WEEK_YEAR, 80, 92, 200, 10, ""},
        {1100, 8, 110, 200, 11, "Timing Table"},
    });
    // The button sits beside the slot-name value and advances to the next module through
    // OnCommand.
    m_pNextButton = info_page::CreateButton(*this, IDC_NEXT_DIMM, 132, 16, 15, 14);
    ConnectCommand(m_pNextButton, IDC_NEXT_DIMM);
    info_page::SizePage(*this);

    // The grid is created once here and only refilled afterwards. FitToContents later sizes it
    // within this same rectangle.
    m_pGrid = new CGridCtrl(this, IDC_TIMING_GRID);
    m_pGrid->setGeometry(DluRect(3, 124, 331, 100));
    m_pGrid->setTextElideMode(Qt::ElideRight);
    m_pGrid->setWordWrap(false);
    SetDlgItem(IDC_TIMING_GRID, m_pGrid);
}

CSPDDlg::~CSPDDlg() = default;

bool CSPDDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    ScanDimms();
    // ScanDimms resets m_nDimmIndex to 0, so the grid shows the module whose texts ShowRecord
    // displayed. With no module found, the grid stays empty.
    if (!m_vecDimmAddress.empty()) FillTimingGrid(m_vecDimmAddress[static_cast<std::size_t>(m_nDimmIndex)]);
    return true;
}

bool CSPDDlg::OnCommand(int id)
{
    if (id != IDC_NEXT_DIMM) return TStackedPage::OnCommand(id);
    OnNextDimm();
    return true;
}

// Returns 0 when the board has no SMBus. Callers read that as an empty slot, or as an empty or
// zero field.
std::uint8_t CSPDDlg::ReadSpd(std::uint8_t address, int offset)
{
    SMBus* smbus = g_pBoard->m_pSMBus;
    return smbus ? smbus->ReadByte(address, static_cast<std::uint8_t>(offset)) : 0;
}

std::string CSPDDlg::SlotName(std::uint8_t address, bool ddr3, int boardId)
{
    // Default numbering from the address: 0xA4 gives (4 / 2) + 1 = DIMM3. The board exceptions
    // below override this.
    int slot = (address - 0xA0) / 2 + 1;
    if (ddr3) {
        // On these two boards a DDR3 module at 0xA4 is named DIMM2 instead of DIMM3.
        if (address == 0xA4 && (boardId == 5119 || boardId == 51197)) slot = 2;
    } else if (boardId == 5105) {
        // Board 5105 swaps the first two DDR2 addresses: 0xA0 becomes DIMM2 and 0xA2 becomes
        // DIMM1.
        if (address == 0xA0) slot = 2;
        else if (address == 0xA2) slot = 1;
    }
    return "DIMM" + board::Format("%d", slot);
}

void CSPDDlg::ScanDimms()
{
    LoadBackground(nullptr, QString::fromLatin1(info_page::kPageBackground));
    m_statics.SetTitles({1099, 1100});

    const int boardId = g_pBoard->GetBoardId();
    for (std::uint8_t address : kSpdAddresses) {
        // An empty slot does not answer: that is its answer, and no module is listed there.
        const std::uint8_t type = ReadSpd(address, 2);
        SPD record;
        // A module that went silent while it was read is not drawn from what it did not give.
        std::optional<frame::ReadCheck> read(std::in_place);
        if (type == kTypeDdr3) {
            // A DDR3 module whose byte 0 reads 0 is not listed.
            if (ReadSpd(address, 0) == 0) continue;
            record.m_strModuleSize = GetModuleSize(address);
            record.m_strPartNumber = GetPartNumber(address);
            record.m_strManufacturer = GetManufacturer(address);
            record.m_strSerialNumber = GetSerialNumber(address);
            record.m_strManufacturingDate = GetManufactureDate(address);
            record.m_strMaxBandwidth = SpeedName(ReadSpd(address, 10), ReadSpd(address, 11), ReadSpd(address, 12));
            record.m_strSlot = SlotName(address, true, boardId);
        } else if (type == kTypeDdr2) {
            // The decoder is created for each DDR2 module and released at the end of the
            // iteration.
            auto decoder = std::make_unique<DDR2SPD>(g_pBoard->m_pSMBus);
            // The decoder looks at every slot as it starts, and an empty one does
            // not answer: the module's own reads are judged from here.
            read.emplace();
            record.m_strModuleSize = decoder->GetModuleSize(address);
            record.m_strPartNumber = decoder->GetPartNumber(address);
            record.m_strManufacturer = decoder->GetManufacturer(address);
            record.m_strSerialNumber = decoder->GetSerialNumber(address);
            record.m_strManufacturingDate = decoder->GetManufactureDate(address);
            record.m_strMaxBandwidth = decoder->GetSpeedName(address);
            record.m_strSlot = SlotName(address, false, boardId);
        } else {
            continue;
        }
        // A failed check drops the record, so neither vector gains an entry and both stay aligned.
        if (!read->Read()) continue;
        m_vecDimm.push_back(record);
        m_vecDimmAddress.push_back(address);
    }

    // Both vectors are appended to, not cleared, so this relies on ScanDimms running once per
    // page, from OnInitDialog.
    m_nDimmIndex = 0;
    if (!m_vecDimm.empty()) ShowRecord(m_vecDimm.front());
    m_statics.SetColor({IDC_SLOT_NAME, IDC_MODULE_SIZE, IDC_PART_NUMBER, IDC_MAX_BANDWIDTH, IDC_SERIAL_NUMBER,
                        IDC_MANUFACTURER, IDC_WEEK_YEAR},
                       kValueColor);
    info_page::SetNarrowSkin(*m_pNextButton);
}

void CSPDDlg::ShowRecord(const SPD& record)
{
    m_statics.SetText(IDC_SLOT_NAME, record.m_strSlot);
    m_statics.SetText(IDC_MODULE_SIZE, record.m_strModuleSize);
    m_statics.SetText(IDC_PART_NUMBER, record.m_strPartNumber);
    m_statics.SetText(IDC_MAX_BANDWIDTH, record.m_strMaxBandwidth);
    m_statics.SetText(IDC_SERIAL_NUMBER, record.m_strSerialNumber);
    m_statics.SetText(IDC_MANUFACTURER, record.m_strManufacturer);
    m_statics.SetText(IDC_WEEK_YEAR, record.m_strManufacturingDate);
}

std::string CSPDDlg::SpeedName(std::uint8_t dividend, std::uint8_t divisor, std::uint8_t cycle)
{
    // A zero byte would divide by zero or give no clock, so the name is left empty.
    if (dividend == 0 || divisor == 0 || cycle == 0) return {};
    const float timeBase = static_cast<float>(dividend) / static_cast<float>(divisor);
    // Clock in MHz as 1000 divided by (dividend / divisor × cycle), truncated. For example, bytes
    // 1, 8 and 12 give 0.125 × 12 = 1.5 ns, then 666.67, then 666, which is DDR3-1333. With cycle
    // 10 the result is 800, which is DDR3-1600.
    const int mhz = static_cast<int>(1.0f / (timeBase * static_cast<float>(cycle)) * 1000.0f);
    for (const SpeedBand& band : kSpeedBands)
        if (mhz >= band.first && mhz <= band.last) return band.name;
    return {};
}

std::string CSPDDlg::ModuleSizeText(std::uint8_t density, int rankField)
{
    // Only a rank field of 1 selects the two-rank list. Every other value uses the one-rank list.
    const auto& list = rankField == 1 ? kTwoRankSizes : kOneRankSizes;
    for (const char* text : list) {
        std::string entry = text;
        // SplitEntry is called twice on the same entry. The first result is parsed as the key and
        // the second is returned as the size text. The first entry whose key is at least the
        // density wins: density 3 with two ranks gives "4096 MBytes (4 GB)". A density above 4
        // matches nothing and gives an empty text.
        if (DDR2SPD::ParseHexByte(DDR2SPD::SplitEntry(entry)) >= density) return DDR2SPD::SplitEntry(entry);
    }
    return {};
}

std::string CSPDDlg::GetModuleSize(std::uint8_t address)
{
    // Bits 5 to 3 of byte 7: a byte of 0x08 gives rank field 1.
    return ModuleSizeText(ReadSpd(address, 4), (ReadSpd(address, 7) >> 3) & 0x07);
}

std::string CSPDDlg::GetPartNumber(std::uint8_t address)
{
    std::string part;
    for (int offset = kPartNumberFirst; offset <= kPartNumberLast; ++offset)
        part += DDR2SPD::LookupEntry(DDR2SPD::PartNumberCharacters(), ReadSpd(address, offset));
    return part;
}

std::string CSPDDlg::GetSerialNumber(std::uint8_t address)
{
    std::string serial;
    for (int offset = kSerialFirst; offset <= kSerialLast; ++offset) serial += board::Format("%.2X", ReadSpd(address, offset));
    // A serial of four zero bytes is shown as empty.
    return serial == "00000000" ? std::string() : serial;
}

std::string CSPDDlg::GetManufactureDate(std::uint8_t address)
{
    const std::uint8_t year = ReadSpd(address, 120);
    const std::uint8_t week = ReadSpd(address, 121);
    if (year == 0 && week == 0) return {};
    // Both bytes are printed as two hex digits, week first: bytes 0x09 and 0x12 show as "12 / 09".
    return board::Format("%.2x / ", week) + board::Format("%.2x", year);
}

std::string CSPDDlg::GetManufacturer(std::uint8_t address)
{
    // The bank comes from the low four bits of byte 117. Together with byte 118, it selects the
    // name.
    const int bank = ReadSpd(address, 117) & 0x0F;
    const std::uint8_t code = ReadSpd(address, 118);
    return DDR2SPD::ManufacturerName(bank, code);
}

void CSPDDlg::FillTimingGrid(std::uint8_t address)
{
    // The timing rows come from the board's SPD table, keyed by address. With no table or no
    // entry, the grid keeps whatever it last showed.
    if (!g_pBoard->m_pSPD) return;
    const DDRSPD::Table table = g_pBoard->m_pSPD->GetTable();
    const auto found = table.find(address);
    if (found == table.end()) return;
    const std::vector<DDRSPD::tagSPD>& rows = found->second;

    try {
        m_pGrid->SetRowCount(kGridRows);
        // One column per timing entry, plus column 0 for the row titles.
        m_pGrid->SetColumnCount(static_cast<int>(rows.size()) + 1);
        m_pGrid->SetFixedRowCount(0);
        m_pGrid->SetFixedColumnCount(0);
    } catch (const std::bad_alloc&) {
        platform::ui::MessageBox("Out of memory.", platform::ui::kIconError);
        return;
    }

    // Every cell, titles included, is centered white text on black.
    auto cell = [this](int row, int column, const std::string& text) {
        m_pGrid->SetItemText(row, column, QString::fromStdString(text));
        if (QTableWidgetItem* item = m_pGrid->item(row, column)) item->setTextAlignment(Qt::AlignCenter);
        m_pGrid->SetItemFgColour(row, column, RGB(255, 255, 255));
        m_pGrid->SetItemBkColour(row, column, RGB(0, 0, 0));
    };
    cell(0, 0, {});
    // A column's title without the blanks that pad it: the grid sizes its
    // columns to their texts, and padding would only push the title out of its column.
    for (std::size_t i = 0; i < rows.size(); ++i)
        cell(0, static_cast<int>(i) + 1, QString::fromStdString(rows[i].m_strName).trimmed().toStdString());
    // Column 0 of rows 1 to 7 takes kGridRowTitles[0] to [6].
    for (int r = 1; r < kGridRows; ++r) cell(r, 0, kGridRowTitles[r - 1]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DDRSPD::tagSPD& row = rows[i];
        const int column = static_cast<int>(i) + 1;
        cell(1, column, row.m_strFrequency);
        cell(2, column, board::Format("%d", row.m_nCas));
        cell(3, column, board::Format("%d", row.m_nRasToCas));
        cell(4, column, board::Format("%d", row.m_nRasPrecharge));
        cell(5, column, board::Format("%d", row.m_nTras));
        cell(6, column, board::Format("%d", row.m_nTrc));
        cell(7, column, board::Format("%.2f V", static_cast<double>(row.m_fVoltage)));
    }
    m_pGrid->FitToContents(DluRect(3, 124, 331, 100).size());
}

void CSPDDlg::OnNextDimm()
{
    if (m_vecDimm.empty()) return;
    // Wraps to the first module: with three modules, index 2 becomes 3, which is not below 3, so
    // it returns to 0.
    if (++m_nDimmIndex >= static_cast<int>(m_vecDimm.size())) m_nDimmIndex = 0;
    const auto index = static_cast<std::size_t>(m_nDimmIndex);
    ShowRecord(m_vecDimm[index]);
    // The same index is used in both vectors, because ScanDimms appended each record together with
    // its address.
    FillTimingGrid(m_vecDimmAddress[index]);
}
