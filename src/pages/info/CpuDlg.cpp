/*
 * Builds the CPU information page's labels, fills the processor identification once in
 * FillCpuInfo, then keeps the clock labels current from a worker thread. Each worker cycle takes
 * the shared hardware-busy flag, reads the board's ratio and base clock, releases the flag and
 * posts the values to the GUI thread, where ShowClocks draws them. The global pause flag and the
 * page pointer let PauseRefresh stop the worker of the page that lives, and the destructor joins
 * the worker before the page goes.
 */
#include "pages/info/CpuDlg.h"

#include <QMetaObject>

#include <memory>

#include "board/Mainboard.h"
#include "frame/ReadBack.h"
#include "board/SystemInfo.h"
#include "board/BoardText.h"
#include "board/PciDeviceInfo.h"
#include "hw/HardwareIo.h"
#include "platform/ui/GuiHandOver.h"

// The worker checks this before each cycle and in each pass of its wait for the hardware-busy
// flag.
std::atomic<bool> g_bPauseCpuRefresh{false};

using info_page::DriverClient;
using info_page::SharedSystemInfo;
using info_page::Part;
using info_page::kValueColor;

namespace {

enum : int {
    IDC_SPECIFICATION = 1101,
    IDC_FAMILY = 1102,
    IDC_MODEL = 1103,
    IDC_STEPPING = 1104,
    IDC_EXT_FAMILY = 1105,
    IDC_EXT_MODEL = 1106,
    IDC_REVISION = 1107,
    IDC_INSTRUCTIONS = 1108,
    IDC_L1_DATA = 1113,
    IDC_L1_INST = 1114,
    IDC_LEVEL2 = 1115,
    IDC_LEVEL3 = 1116,
    IDC_NAME = 1117,
    IDC_PACKAGE = 1118,
    IDC_TECHNOLOGY = 1119,
    IDC_CODE_NAME = 1120,
    IDC_REVISION_CAPTION = 1137,
    IDC_SPEED = 3100,
    IDC_MULTIPLIER = 3101,
    IDC_BUS_SPEED = 3102,
};

// The page that lives, for the static stop operation (GUI thread only).
CCPUDlg* g_pCpuPage = nullptr;

}  // namespace

CCPUDlg::CCPUDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    m_statics.Create(*this, {
        {1099, 8, 4, 150, 11, "Processor"},
        {1150, 16, 18, 62, 10, "Name"},
        {IDC_NAME, 80, 18, 254, 10, ""},
        {1153, 16, 30, 62, 10, "Package"},
        {IDC_PACKAGE, 80, 30, 254, 10, ""},
        {1152, 16, 42, 62, 10, "Technology"},
        {IDC_TECHNOLOGY, 80, 42, 254, 10, ""},
        {1151, 16, 54, 62, 10, "Code Name"},
        {IDC_CODE_NAME, 80, 54, 254, 10, ""},
        // The processor's brand string, under the caption the page has always shown.
        {1131, 16, 66, 62, 10, "Specification"},
        {IDC_SPECIFICATION, 80, 66, 254, 10, ""},
        {1132, 16, 78, 62, 10, "Family"},
        {IDC_FAMILY, 80, 78, 30, 10, ""},
        {1133, 120, 78, 46, 10, "Model"},
        {IDC_MODEL, 168, 78, 30, 10, ""},
        {1134, 212, 78, 46, 10, "Stepping"},
        {IDC_STEPPING, 260, 78, 30, 10, ""},
        {1135, 16, 90, 62, 10, "Ext. Family"},
        {IDC_EXT_FAMILY, 80, 90, 30, 10, ""},
        {1136, 120, 90, 46, 10, "Ext. Model"},
        {IDC_EXT_MODEL, 168, 90, 30, 10, ""},
        {IDC_REVISION_CAPTION, 212, 90, 46, 10, "Revision"},
        {IDC_REVISION, 260, 90, 30, 10, ""},
        {1138, 16, 102, 62, 10, "Instructions"},
        {IDC_INSTRUCTIONS, 80, 102, 254, 10, ""},
        {1100, 8, 122, 150, 11, "Clocks"},
        {1142, 16, 136, 62, 10, "Speed"},
        {IDC_SPEED, 80, 136, 80, 10, ""},
        {1143, 16, 148, 62, 10, "Multiplier"},
        {IDC_MULTIPLIER, 80, 148, 80, 10, ""},
        {1144, 16, 160, 62, 10, "Bus Speed"},
        {IDC_BUS_SPEED, 80, 160, 80, 10, ""},
        {1145, 16, 172, 62, 10, "Rated FSB"},
        {3103, 80, 172, 80, 10, ""},
        {1121, 172, 122, 150, 11, "Cache"},
        {1146, 180, 136, 44, 10, "L1 Data"},
        {IDC_L1_DATA, 226, 136, 108, 10, ""},
        {1147, 180, 148, 44, 10, "L1 Inst."},
        {IDC_L1_INST, 226, 148, 108, 10, ""},
        {1148, 180, 160, 44, 10, "Level2"},
        {IDC_LEVEL2, 226, 160, 108, 10, ""},
        {1149, 180, 172, 44, 10, "Level3"},
        {IDC_LEVEL3, 226, 172, 108, 10, ""},
    });
    info_page::SizePage(*this);
    // The Rated FSB caption and its value label are created but kept hidden, and nothing here
    // fills 3103.
    m_statics.Hide(1145);
    m_statics.Hide(3103);
    // The newest page wins: the destructor clears the pointer only while it still names this page.
    g_pCpuPage = this;
}

CCPUDlg::~CCPUDlg()
{
    // The worker posts to this page: it ends before the page does.
    m_worker.StopAndJoin();
    if (g_pCpuPage == this) g_pCpuPage = nullptr;
}

bool CCPUDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    FillCpuInfo();
    return true;
}

double CCPUDlg::HexToNumber(const std::string& text)
{
    double value = 0.0;
    // Each digit shifts the sum by one hex place. Characters below 'A' count from '0' and letters
    // count from 'A' = 10, so "1F" gives 1 * 16 + 15 = 31, and an empty string gives 0.
    for (char c : text) value = value * 16.0 + (c < 'A' ? c - '0' : c - 55);
    return value;
}

void CCPUDlg::FillCpuInfo()
{
    Mainboard* board = g_pBoard;
    SystemInfo& info = SharedSystemInfo();
    auto item = [&info](int n) { return info.GetCpuInfoItem(n, 0); };

    LoadBackground(nullptr, QString::fromLatin1(info_page::kPageBackground));
    m_statics.SetTitles({1099, 1100, 1121});

    m_statics.SetText(IDC_SPECIFICATION, item(4));
    const std::string sig = info.GetCpuSignature();
    // Part returns an empty string past the signature's end, so a short signature leaves these
    // labels blank.
    m_statics.SetText(IDC_FAMILY, Part(sig, 13, 1));
    m_statics.SetText(IDC_MODEL, Part(sig, 14, 1));
    m_statics.SetText(IDC_STEPPING, Part(sig, 15, 1));
    // The shown family is the digit at offset 13 plus the two-digit field at offset 9, in hex. For
    // example, "F" and "01" give 15 + 1 = 16, shown as "10", and a missing part counts as 0.
    const int family = static_cast<int>(HexToNumber(Part(sig, 13, 1))) + static_cast<int>(HexToNumber(Part(sig, 9, 2)));
    m_statics.SetText(IDC_EXT_FAMILY, board::Format("%X", family));
    std::string extendedModel = Part(sig, 11, 1);
    // A leading "0" is dropped, so "0" with model "E" shows "E", while "2" with "5" shows "25".
    if (extendedModel == "0") extendedModel.clear();
    m_statics.SetText(IDC_EXT_MODEL, board::Format("%s%s", extendedModel, Part(sig, 14, 1)));

    m_statics.SetText(IDC_PACKAGE, item(2));
    m_statics.SetText(IDC_CODE_NAME, item(1));
    m_statics.SetText(IDC_TECHNOLOGY, item(3));
    m_statics.SetText(IDC_L1_DATA, item(6));
    m_statics.SetText(IDC_L1_INST, item(7));
    m_statics.SetText(IDC_LEVEL2, item(8));
    m_statics.SetText(IDC_LEVEL3, item(9));

    // The P55 stepping shows in the revision of the processor's uncore (bus 0xFF).
    if (board->GetInfoString(2) == "P55") {
        // Without a driver client nothing is read, and the revision label stays empty.
        if (HardwareIo* io = DriverClient()) {
            auto pci = std::make_unique<PciDeviceInfo>(io);
            const std::string revision = pci->GetRevisionText(0xFF, 0, 0);
            // Only these two revision texts map to a stepping; any other leaves the value empty
            // while its caption still shows.
            if (revision == "01") m_statics.SetText(IDC_REVISION, "B0");
            else if (revision == "04") m_statics.SetText(IDC_REVISION, "B1");
        }
    } else {
        m_statics.Hide(IDC_REVISION_CAPTION);
        m_statics.Hide(IDC_REVISION);
    }

    std::string instructions = item(5);
    if (board->GetInfoString(0) == "AMD") instructions += ", AMD-V";
    m_statics.SetText(IDC_INSTRUCTIONS, instructions);
    m_statics.SetText(IDC_NAME, item(0));
    m_statics.SetColor({IDC_SPECIFICATION, IDC_FAMILY, IDC_MODEL, IDC_STEPPING, IDC_EXT_FAMILY, IDC_EXT_MODEL,
                        IDC_REVISION, IDC_INSTRUCTIONS, IDC_NAME, IDC_PACKAGE, IDC_TECHNOLOGY, IDC_CODE_NAME},
                       kValueColor);

    // The first readings, on this thread.
    m_statics.SetText(IDC_SPEED, board::Format("%d MHz", board->GetCpuClock()));
    // The first speed is the board's own GetCpuClock value; later ones are computed in ShowClocks
    // from ratio times base clock.
    m_statics.SetText(IDC_MULTIPLIER, board::Format("x %.1f", static_cast<double>(board->GetCpuRatio())));
    m_statics.SetText(IDC_BUS_SPEED, board::Format("%d MHz", board->GetBaseClock()));
    m_statics.SetColor({IDC_SPEED, IDC_MULTIPLIER, IDC_BUS_SPEED, IDC_L1_DATA, IDC_L1_INST, IDC_LEVEL2, IDC_LEVEL3},
                       kValueColor);

    // Started last, after the first readings; it runs until PauseRefresh or the destructor stops
    // it.
    m_worker.Start([this](frame::WorkerThread& worker) { RefreshThreadProc(worker); });
}

// Loaded afresh before every sleep, so SetRefreshPeriod takes effect from the worker's next pause.
std::atomic<std::uint32_t> CCPUDlg::s_refreshMs{CCPUDlg::kRefreshMs};

void CCPUDlg::RefreshThreadProc(frame::WorkerThread& worker)
{
    while (!worker.StopRequested()) {
        if (g_bPauseCpuRefresh) {
            worker.SleepFor(kWaitMs);
            continue;
        }
        // Take the hardware-busy flag; give up the turn when a pause comes meanwhile.
        bool claimed = false;
        // Retries every kWaitMs, and leaves with claimed false on a stop or a pause; the outer
        // loop then ends or idles without touching the board.
        while (!worker.StopRequested() && !g_bPauseCpuRefresh) {
            if ((claimed = frame::HardwareBusy().TryClaimFor(worker))) break;
            worker.SleepFor(kWaitMs);
        }
        if (!claimed) continue;
        // Both values are read while the flag is held, and the flag is released before the post,
        // so drawing keeps no other reader waiting; only a true read.Read() lets the values be
        // drawn.
        const frame::ReadCheck read;
        const float ratio = g_pBoard->GetCpuRatio();
        const double clock = g_pBoard->GetBaseClock();
        const bool readAll = read.Read();
        frame::HardwareBusy().Release();
        // Counted for every cycle that held the flag, whether or not its values are drawn.
        ++m_cycles;

        // The labels are the GUI thread's; a post to a page that is gone is
        // dropped. Clocks a chip did not give are not drawn.
        if (readAll) platform::ui::PostToGui(this, [this, ratio, clock] { ShowClocks(ratio, clock); });
        worker.SleepFor(s_refreshMs.load());
    }
}

void CCPUDlg::ShowClocks(float ratio, double clock)
{
    m_statics.SetText(IDC_MULTIPLIER, board::Format("x %.1f", static_cast<double>(ratio)));
    m_statics.SetText(IDC_BUS_SPEED, board::Format("%1.0f MHz", clock));
    // Speed is ratio times base clock, rounded by the format: 20.0 x 133.33 gives "2667 MHz".
    m_statics.SetText(IDC_SPEED, board::Format("%1.0f MHz", static_cast<double>(ratio) * clock));
}

void CCPUDlg::PauseRefresh()
{
    // The flag is set before the join, so a worker still waiting for the hardware-busy flag gives
    // up instead of making one more board call.
    g_bPauseCpuRefresh = true;
    // The cycle under way finishes; then the worker ends, before page and board go.
    if (g_pCpuPage) g_pCpuPage->m_worker.StopAndJoin();
}
