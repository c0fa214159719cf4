// The LED page: its switch workers, lamps, phase display, one-button watch,
// chip markers, slot display and stop operation, on a scripted board.
#include "PowerPageFixture.h"

#include <QPainter>

#include "app/PageIds.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "platform/audio/HdAudio.h"

namespace power_test {
namespace {

// Drives the LED page against a scripted board and checks what each input does to the board's
// write log, the switches' checks and the pictures' shown files. Each test opens a page, acts
// through clicks, commands or timer callbacks, then settles the page before reading any results.
// Board fields set before OpenPage decide what the page reads when it opens; fields changed
// afterwards only take effect at the next refresh or poll. Several tests claim the hardware-busy
// token so a worker stays waiting, which lets overlapping inputs and the stop operation be
// observed while the worker is still running.
const QString kBlue = QStringLiteral("Image\\Default\\Leafwatt\\LED\\Led_Blue.bmp");
const QString kWhite = QStringLiteral("Image\\Default\\Leafwatt\\LED\\Led_White.bmp");
const QString kBlue2 = QStringLiteral("Image\\Default\\Leafwatt\\LED\\Led_Blue_2.bmp");
const QString kWhite2 = QStringLiteral("Image\\Default\\Leafwatt\\LED\\Led_White_2.bmp");
const QString kPci = QStringLiteral("Image\\Default\\Leafwatt\\PCI\\");

// These are the eight CPU phase lamps in display order; PhaseLamps reads them in this order, so
// character k of a case's lamp string checks kPhaseLamps[k].
constexpr int kPhaseLamps[8] = {1129, 1131, 1132, 1133, 1136, 1137, 1139, 1140};

class LedPageTest : public LedPageFixture {
protected:
    // This is the file a picture control currently shows; it is an empty string for a picture the
    // page has never set.
    static QString Shown(CMainBoardLEDDlg* page, int id) { return page->Picture(id)->ShownFile(); }
    static std::vector<QString> PhaseLamps(CMainBoardLEDDlg* page)
    {
        std::vector<QString> files;
        for (int id : kPhaseLamps) files.push_back(Shown(page, id));
        return files;
    }
};

TEST_F(LedPageTest, AClickWhileItsWorkerRunsInvertsTheSwitchButStartsNoSecondWorker)
{
    auto* page = OpenPage();
    ASSERT_FALSE(Checked(page, 3012));
    // Holding the token keeps the first worker waiting, so the second click and the direct handler
    // call both arrive while that worker still runs.
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());  // the worker waits for its turn
    page->Button(3012)->click();
    EXPECT_TRUE(page->WorkerRunning(CMainBoardLEDDlg::kVtt));
    page->Button(3012)->click();
    // The direct handler call is the third inversion of the check; like the second click, it finds
    // the worker running and starts no new one.
    page->OnVttPhaseButton();
    EXPECT_EQ(page->StartCount(CMainBoardLEDDlg::kVtt), 1u);
    EXPECT_TRUE(Checked(page, 3012));  // three inversions
    // Once released, the single worker reads the check only now, so it writes what the three
    // inversions left: checked, written as 0.
    frame::HardwareBusy().Release();
    Settle(page);
    // One write, with the check as the worker found it.
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Vtt 0"}));
    EXPECT_TRUE(Checked(page, 3012));

    // A switch whose worker has ended starts a new one; a refresh puts every
    // switch back to what the board reports.
    page->Button(1019)->click();
    Settle(page);
    EXPECT_EQ(page->StartCount(CMainBoardLEDDlg::kDdr), 1u);
    // Both groups now report 1, which reads as off, so the refresh clears both switches whatever
    // their checks were before.
    board.ddrLed = 1;
    board.vttLed = 1;
    page->SendCommand(ID_LED_REFRESH);
    Settle(page);
    EXPECT_FALSE(Checked(page, 1019));
    EXPECT_FALSE(Checked(page, 3012));
}

TEST_F(LedPageTest, HdAlwaysInvertsTheBoardsHdLedAndTheCheckFollowsTheBoard)
{
    auto* page = OpenPage();
    board.hdLed = 0;                  // the board's HD LED is on...
    page->SetCheck(1025, false);      // ...while the switch says off
    page->OnHdLed();
    Settle(page);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Hd 1"}));
    EXPECT_FALSE(Checked(page, 1025));
    EXPECT_EQ(Shown(page, 1130), kPci + "pcie_short.bmp");

    board.ClearWrites();
    page->Button(1027)->click();  // the HD picture button inverts nothing itself
    Settle(page);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Hd 0"}));
    EXPECT_TRUE(Checked(page, 1025));
    EXPECT_EQ(Shown(page, 1130), kPci + "pcie_long.bmp");

    board.ClearWrites();
    page->Button(1025)->click();  // the switch: unchecked by the click, the board inverted all the same
    Settle(page);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Hd 1"}));
    EXPECT_FALSE(Checked(page, 1025));
}

TEST_F(LedPageTest, AllAppliesItsCheckToTheSixGroupsInOrderAndCopiesItToTheirSwitches)
{
    auto* page = OpenPage();
    EXPECT_FALSE(Checked(page, 1015));  // the groups start off
    page->Button(1015)->click();
    Settle(page);
    // The groups are written in a fixed order, Cpu, Ddr, Slot, Vtt, Pch, Hd, each with 0 because
    // ALL is checked.
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Cpu 0", "Ddr 0", "Slot 0", "Vtt 0", "Pch 0", "Hd 0"}));
    // These switch ids correspond in turn to the six groups written above.
    for (int id : {3010, 1019, 3012, 1035, 3013, 1025}) EXPECT_TRUE(Checked(page, id)) << id;
    // ALL stays enabled once its worker has finished.
    EXPECT_TRUE(page->Button(1015)->isEnabled());

    // A refresh never touches ALL: here the board reports every group off again.
    for (auto* led : {&board.cpuLed, &board.vttLed, &board.ddrLed, &board.pchLed, &board.hdLed}) *led = 1;
    page->OnLedRefresh();
    Settle(page);
    EXPECT_TRUE(Checked(page, 1015));
    EXPECT_FALSE(Checked(page, 1019));

    board.ClearWrites();
    page->Button(1015)->click();
    Settle(page);
    // Unchecking ALL writes 1 to every group in the same order and clears all six switches.
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Cpu 1", "Ddr 1", "Slot 1", "Vtt 1", "Pch 1", "Hd 1"}));
    for (int id : {3010, 1019, 3012, 1035, 3013, 1025}) EXPECT_FALSE(Checked(page, id)) << id;
}

TEST_F(LedPageTest, AllStartsCheckedOnlyWhenEverySixGetsReportZero)
{
    for (auto* led : {&board.cpuLed, &board.vttLed, &board.ddrLed, &board.pchLed, &board.hdLed}) *led = 0;
    board.slotLed = 1;  // Slot reports 0 while its LEDs are off
    // ALL comes up checked with slotLed at 1 and the other five groups at 0, and stays unchecked
    // once slotLed is 0, so the slot group's value has the opposite sense from the other five
    // here.
    EXPECT_TRUE(Checked(OpenPage(), 1015));
    board.slotLed = 0;
    EXPECT_FALSE(Checked(OpenPage(), 1015));
}

TEST_F(LedPageTest, RailLampsFollowTheLedAndThePhaseMode)
{
    struct Case {
        int led, mode;
        QString ddr1, ddr2, vtt1, vtt2, pch1, pch2;
        bool checked;
    };
    // Lit (blue) only while the group's LEDs are on (the get reports 0).
    const Case cases[] = {
        {0, 0, kWhite, kBlue, kWhite, kBlue, kBlue, kWhite, true},
        {0, 1, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, true},
        {0, 2, kBlue, kBlue, kWhite, kBlue, kBlue, kBlue, true},  // VTT lights only for mode 1
        {1, 1, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, false},
        {1, 2, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, false},
    };
    auto* page = OpenPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "led " << c.led << " mode " << c.mode);
        // One table row sets the same LED value and phase mode on all three rail groups. For
        // example, led 0 with mode 0 expects DDR white then blue, VTT white then blue, and PCH
        // blue then white.
        board.ddrLed = board.vttLed = board.pchLed = c.led;
        board.ddrMode = board.vttMode = board.pchMode = c.mode;
        // All cases reuse one page, because a refresh rereads both the LED values and the modes.
        page->OnLedRefresh();
        Settle(page);
        EXPECT_EQ(Shown(page, 1119), c.ddr1);
        EXPECT_EQ(Shown(page, 1123), c.ddr2);
        EXPECT_EQ(Shown(page, 1124), c.vtt1);
        EXPECT_EQ(Shown(page, 1125), c.vtt2);
        EXPECT_EQ(Shown(page, 1120), c.pch1);
        EXPECT_EQ(Shown(page, 1128), c.pch2);
        for (int id : {1019, 3012, 1035}) EXPECT_EQ(Checked(page, id), c.checked) << id;
    }
}

// The poll's CPU phase display by board: lamps lit (blue) from the first while the
// LEDs are on, all dark (white) while they are off,
// "-" for a lamp the display leaves alone, or the digit.
TEST_F(LedPageTest, CpuPhaseDisplayByBoardCountsNineOrMorePhasesAsEight)
{
    struct Case {
        int id, count, off, mode, version;
        const char* lamps;  // per lamp: B blue, W white, b blue (style 2), w white (style 2), - untouched
        int digit;          // -1: no digit shown
    };
    // Example rows: 5113 with 9 phases shows digit 8, not 9. 5106 with 9 phases leaves its lamps
    // untouched, while with 3 phases it lights three of its four. 5133 depends on the detected
    // version: version 1 lights all eight, version 2 lights four, and version 3 touches none.
    const Case cases[] = {
        {5113, 9, 0, 0, 1, "--------", 8},   // the digit shows 8
        {5113, 3, 1, 0, 1, "--------", 0},   // switched off: 0
        {5134, 9, 0, 0, 1, "bbbbbbbb", -1},  // all eight lit
        {5134, 0, 0, 0, 1, "bwwwwwww", -1},
        {5134, 5, 1, 0, 1, "wwwwwwww", -1},
        {5106, 9, 0, 0, 1, "--------", -1},  // more than four: unchanged
        {5106, 1, 0, 0, 1, "BWWW----", -1},
        {5106, 3, 0, 0, 1, "BBBW----", -1},
        {5106, 3, 1, 0, 1, "WWWW----", -1},
        {5108, 9, 0, 0, 1, "--------", -1},
        {5108, 0, 0, 0, 1, "BBBW----", -1},
        {51201, 2, 1, 0, 1, "WWWW----", -1},
        {5104, 9, 0, 0, 1, "--------", -1},  // LEDs on: the raw count above 8 leaves them
        {5104, 6, 0, 0, 1, "BBBBBBWW", -1},
        {5104, 6, 1, 0, 1, "WWWWWWWW", -1},  // LEDs off
        {5105, 4, 0, 0, 1, "B-------", -1},
        {51197, 4, 1, 0, 1, "W-------", -1},
        {5112, 3, 0, 5, 1, "BBBBBW--", -1},
        {5116, 3, 1, 5, 1, "WWWWWW--", -1},
        {5136, 3, 0, 6, 1, "BBBBBBWW", -1},
        {5136, 3, 1, 6, 1, "WWWWWWWW", -1},  // off: dark whatever the mode
        {5114, 3, 0, 0, 1, "BWWWWWWW", -1},
        {5114, 3, 0, 9, 1, "--------", -1},
        {5122, 3, 0, 0, 1, "BBBB----", -1},
        {5122, 3, 1, 0, 1, "WWWW----", -1},
        {5129, 3, 0, 1, 1, "BBBB----", -1},
        {5129, 3, 0, 0, 1, "BWWW----", -1},
        {5129, 3, 1, 1, 1, "WWWW----", -1},
        {5133, 3, 0, 0, 1, "BBBBBBBB", -1},
        {5133, 3, 0, 0, 2, "BBBB----", -1},
        {5133, 3, 1, 0, 2, "WWWW----", -1},
        {5133, 3, 0, 0, 3, "--------", -1},
        {51293, 3, 0, 0, 1, "BBBBWWWW", -1},
        {51293, 3, 0, 1, 1, "BBBBBBBB", -1},
        {51293, 3, 1, 1, 1, "WWWWWWWW", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " count " << c.count << " off " << c.off << " mode " << c.mode
                                        << " v" << c.version);
        board.boardId = c.id;
        board.phaseCount = c.count;
        board.cpuLed = c.off;
        board.cpuMode = c.mode;
        board.detectedVersion = c.version;
        auto* page = OpenPage();
        page->SetCheck(3010, c.off != 0);  // the lamps follow the LED get, never the switch
        page->OnTimer(CMainBoardLEDDlg::IDT_LED_POLL);
        Settle(page);
        const auto lamps = PhaseLamps(page);
        for (int k = 0; k < 8; ++k) {
            const char want = c.lamps[k];
            // '-' maps to an empty QString, which is the shown file of a picture the poll never
            // set.
            const QString expected = want == 'B' ? kBlue : want == 'W' ? kWhite : want == 'b' ? kBlue2
                                   : want == 'w' ? kWhite2 : QString();
            EXPECT_EQ(lamps[static_cast<std::size_t>(k)], expected) << "lamp " << k + 1;
        }
        const QString digit = Shown(page, 1127);
        if (c.digit < 0) {
            EXPECT_TRUE(digit.isEmpty());
        } else {
            EXPECT_EQ(digit, QStringLiteral("Image\\Default\\Leafwatt\\LED\\Number\\%1.bmp").arg(c.digit));
            EXPECT_EQ(Checked(page, 3010), c.off == 0);
        }
        // Each case opens and deletes its own page, because the board id is read when the page
        // opens.
        delete page;
    }
}

TEST_F(LedPageTest, Board5104WithTheCpuSwitchUncheckedShowsEightDarkLamps)
{
    board.boardId = 5104;
    board.phaseCount = 6;
    auto* page = OpenPage();
    page->SetCheck(3010, false);
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_POLL);
    Settle(page);
    // With six phases and the CPU switch unchecked, a single poll leaves all eight lamps on the
    // white picture.
    EXPECT_EQ(PhaseLamps(page), std::vector<QString>(8, kWhite));
}

TEST_F(LedPageTest, TheOneButtonMessageComesOnlyAfterTheSwitchWasSeenOn)
{
    board.boardId = 5113;
    board.wispOff = true;  // off from the start
    auto* page = OpenPage();
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(page);
    // Two ticks while the switch has read off from the start show nothing, because the watch arms
    // only after it has seen the switch on.
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(page);
    EXPECT_TRUE(ui.Messages().empty());
    board.wispOff = false;
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(page);
    EXPECT_TRUE(page->WispWatchArmed());
    // Once armed, picture 1134 shows the Disable picture until the switch is seen off again.
    EXPECT_EQ(page->Picture(1134)->ShownFile(), QStringLiteral("Image\\OC Wisp_Disable.bmp"));
    board.wispOff = true;
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(page);
    // This second tick with the switch off must not add another message; the ASSERT below expects
    // exactly one.
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(page);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text,
              "To use OC Wisp function, please enable OC Wisp Button under system power off mode.");
    EXPECT_EQ(ui.Messages()[0].style, platform::ui::kOk);
    EXPECT_EQ(page->Picture(1134)->ShownFile(), QStringLiteral("Image\\OC Wisp_Enable.bmp"));
    EXPECT_FALSE(page->WispWatchArmed());
    // Each tick is a refresh, which reads the switch.
    EXPECT_GE(page->StartCount(CMainBoardLEDDlg::kRefresh), 1u);

    // Boards without the one-button switch are never watched.
    board.boardId = 5104;
    board.wispOff = false;
    auto* other = OpenPage();
    other->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(other);
    board.wispOff = true;
    other->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    Settle(other);
    EXPECT_FALSE(other->WispWatchArmed());
    EXPECT_EQ(ui.Messages().size(), 1u);
    Settle(page);
    Settle(other);
}

TEST_F(LedPageTest, TheOneButtonWatchSkipsExactlyItsListOfBoards)
{
    const int unwatched[] = {5101, 5104, 5105, 5106, 5107, 5108, 5119, 5120, 5123,
                             5124, 5126, 5128, 5129, 5132, 5135, 51197, 51201, 51232};
    const int watched[] = {5102,  5103,  5109,  5110,  5111,  5112,  5113,  5114,  5115,  5116,  5117,
                           5118,  5121,  5122,  5125,  5127,  5130,  5131,  5133,  5134,  5136,  5137,
                           5138,  5139,  51022, 51211, 51212, 51222, 51241, 51293, 51303, 51304, 51381};
    // One page; the watch asks the board for its id at every tick.
    auto* page = OpenPage();
    // Returns whether a tick with the switch on arms the watch for the given id. If the watch is
    // already armed, it is first disarmed by an off tick on watched board 5102; that tick also
    // queues a message, which this test does not check.
    const auto seen = [&](int id) {
        if (page->WispWatchArmed()) {  // disarm on a watched board: the switch reads off
            // 5102 appears in the watched list, so an off tick on it disarms an armed watch.
            board.boardId = 5102;
            board.wispOff = true;
            page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
            Settle(page);
        }
        board.boardId = id;
        board.wispOff = false;  // the switch reads on: a watched board arms its watch
        page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
        Settle(page);
        return page->WispWatchArmed();
    };
    for (int id : unwatched) EXPECT_FALSE(seen(id)) << id;
    for (int id : watched) EXPECT_TRUE(seen(id)) << id;
}

TEST_F(LedPageTest, ChipMarkersZeroToSixClearAllWhileSevenToNineStayToggled)
{
    auto* page = OpenPage();
    const int chips[10] = {1029, 1030, 1031, 1032, 1033, 1034, 1036, 1037, 1038, 1039};
    page->Button(chips[8])->click();
    EXPECT_TRUE(Checked(page, chips[8]));
    // A click on index 2 clears every marker, including the index 8 marker checked just before and
    // index 2 itself.
    page->Button(chips[2])->click();
    for (int id : chips) EXPECT_FALSE(Checked(page, id)) << id;
    // Index 7 toggles on and stays checked.
    page->Button(chips[7])->click();
    EXPECT_TRUE(Checked(page, chips[7]));
    // The command from the other page checks only chip 4 and clears all the others.
    page->SendCommand(ID_LED_SELECTED_FIRST + 4);  // the MOSFET page's chip 4
    for (int k = 0; k < 10; ++k) EXPECT_EQ(Checked(page, chips[k]), k == 4) << k;
}

TEST_F(LedPageTest, SlotDisplayShowsTheAudioCardOnBoards5109And5111)
{
    std::map<std::string, std::string> codecs;
    platform::audio::PropertySource source(codecs);
    // The later edits to codecs change what the audio checks find, so every case sets or clears
    // codec 0's vendor and subsystem before opening its page.
    platform::audio::ScopedSource scope(source);
    struct Case {
        int id;
        bool codec;
        int slotOutput;  // 0: LEDs on
        QString lamp, slot1271;
        bool checked;
    };
    const Case cases[] = {
        {5109, true, 0, kBlue, kPci + "pcie_short_soundcard_lighton.bmp", true},
        {5109, true, 1, kWhite, kPci + "pcie_short_soundcard_lightoff.bmp", false},
        {5109, false, 1, kWhite, kPci + "pcie_short.bmp", false},
        {5111, true, 0, kBlue, kPci + "pcie_short_soundcard_lighton.bmp", true},
        {5111, true, 1, kWhite, kPci + "pcie_short_soundcard_lightoff.bmp", false},
        {5111, false, 0, kBlue, kPci + "pcie_short.bmp", true},
        {5111, false, 1, kWhite, kPci + "pcie_short.bmp", false},
        {5113, true, 0, kBlue, kPci + "pcie_short.bmp", true},  // the template's picture stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " codec " << c.codec << " output " << c.slotOutput);
        codecs.clear();
        if (c.codec) {
            // This vendor and subsystem pair on codec 0 is what the page treats as the card being
            // present.
            codecs[platform::audio::PropertySource::VendorKey(0)] = "0x10ec0889";
            codecs[platform::audio::PropertySource::SubsystemKey(0)] = "0x3a9c4132";
        }
        board.boardId = c.id;
        board.slotLed = c.slotOutput;
        auto* page = OpenPage();
        page->OnLedRefresh();
        Settle(page);
        EXPECT_EQ(Shown(page, 1126), c.lamp);
        EXPECT_EQ(Checked(page, 3013), c.checked);
        EXPECT_EQ(Shown(page, 1271), c.slot1271);
        delete page;
    }
    // The neighbouring boards look for no card.
    codecs[platform::audio::PropertySource::VendorKey(0)] = "0x10ec0889";
    codecs[platform::audio::PropertySource::SubsystemKey(0)] = "0x3a9c4132";
    // Boards 5108, 5110 and 5112 show no soundcard picture even though the card is present.
    for (int id : {5108, 5110, 5112}) {
        board.boardId = id;
        auto* page = OpenPage();
        page->OnLedRefresh();
        Settle(page);
        EXPECT_EQ(Shown(page, 1271).indexOf(QStringLiteral("soundcard")), -1) << id;
        delete page;
    }
    // Another codec, or the right vendor with another subsystem, is not the card.
    codecs[platform::audio::PropertySource::VendorKey(0)] = "0x10ec0889";
    codecs[platform::audio::PropertySource::SubsystemKey(0)] = "0x10438445";
    // With a different subsystem on codec 0, the pair no longer matches, so the card counts as
    // absent.
    EXPECT_FALSE(platform::audio::CodecPresent(0x10EC0889u, 0x3A9C4132u));
}

TEST_F(LedPageTest, PictureButtonsTakeTheIohAndQpiSkinsOnlyOnBoard5134)
{
    // What the button draws now equals the picture drawn into its place.
    auto shows = [](CxSkinButton* button, const char* file, bool down) {
        const QImage picture = power_page::LoadBitmap(QString::fromLatin1(file)).image;
        // A file that fails to load returns false, so a missing skin fails the check rather than
        // matching an empty drawing.
        if (picture.isNull()) return false;
        button->setDown(down);
        const QImage drawn = button->grab().toImage();
        // The button is let up again after the grab, so later checks start from its normal state.
        button->setDown(false);
        QImage expected(drawn.size(), drawn.format());
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.drawPixmap(expected.rect(), QPixmap::fromImage(picture));
        painter.end();
        return drawn == expected;
    };
    board.boardId = 5134;  // its four picture buttons are disabled: they show the normal picture
    auto* x58 = OpenPage();
    EXPECT_FALSE(x58->Button(1023)->isEnabled());
    EXPECT_TRUE(shows(x58->Button(1023), "Image\\Default\\Leafwatt\\LED\\IOH_Phase_LED_Default.bmp", false));
    EXPECT_TRUE(shows(x58->Button(1022), "Image\\Default\\Leafwatt\\LED\\QPI_Phase_LED_Default.bmp", false));
    board.boardId = 5113;
    auto* p55 = OpenPage();
    EXPECT_TRUE(shows(p55->Button(1023), "Image\\Default\\Leafwatt\\LED\\PCH_Phase_LED_Down.bmp", true));
    EXPECT_TRUE(shows(p55->Button(1022), "Image\\Default\\Leafwatt\\LED\\VTT_Phase_LED_Down.bmp", true));
    // On 5113 the VTT button does not show the QPI Down skin, so that skin is used only on 5134.
    EXPECT_FALSE(shows(p55->Button(1022), "Image\\Default\\Leafwatt\\LED\\QPI_Phase_LED_Down.bmp", true));
}

TEST_F(LedPageTest, BackgroundByVendorTextAndBoard)
{
    struct Case {
        const char* vendor;
        const char* bridge;
        int id;
        const char* file;
    };
    const Case cases[] = {
        {"INTEL", "X58", 5134, "Image\\Default\\LEDX58.bmp"},
        {"INTEL", "P55", 5119, "Image\\Default\\LEDINTEL2RAM.bmp"},
        {"INTEL", "P55", 51197, "Image\\Default\\LEDINTEL2RAM.bmp"},
        {"INTEL", "P55", 5113, "Image\\Default\\LED.bmp"},
        {"Intel", "P55", 5113, "Image\\Default\\LEDAMD.bmp"},  // the exact text only
        {"AMD", "", 5122, "Image\\Default\\LEDAMD.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Text 0 is the vendor and text 2 is the bridge name; only these two entries are set,
        // replacing the whole text map for each case.
        board.texts = {{0, c.vendor}, {2, c.bridge}};
        board.boardId = c.id;
        auto* page = OpenPage();
        ASSERT_TRUE(page->HasBackground());
        EXPECT_EQ(page->Background()->toImage(), power_page::LoadBitmap(QString::fromLatin1(c.file)).image.convertToFormat(
                                                     page->Background()->toImage().format()));
        delete page;
    }
}

TEST_F(LedPageTest, QuickpadTogglesTheBoardOnTheMainThread)
{
    auto* page = OpenPage();
    page->OnQuickpadSwitch();
    // The quickpad value is written in the GUI thread's turn, so it is read only after those
    // queued turns have settled.
    ASSERT_TRUE(SettleGuiTurns());  // written in the GUI thread's turn
    // Each call toggles the value, 0 to 1 and back to 0, and switch 3014 follows it.
    EXPECT_EQ(board.quickpad.load(), 1);
    EXPECT_TRUE(Checked(page, 3014));
    page->OnQuickpadSwitch();
    ASSERT_TRUE(SettleGuiTurns());
    EXPECT_EQ(board.quickpad.load(), 0);
    EXPECT_FALSE(Checked(page, 3014));
}

TEST_F(LedPageTest, TheStopOperationJoinsEveryWorkerAndLetsNoneStart)
{
    // Open, unlike OpenPage, leaves the page's timers running, so timer ticks can also try to
    // start workers.
    auto* page = Open<CMainBoardLEDDlg>();  // its timers running
    // Holding the token keeps the three workers started below waiting, so they are still running
    // when the stop comes.
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());
    page->OnAllLed();
    page->OnHdLed();
    page->OnLedRefresh();
    ASSERT_TRUE(page->AnyWorkerRunning());
    // SuspendWorkerThreads returns with no worker left running, even though none of them ever got
    // the token.
    CMainBoardLEDDlg::SuspendWorkerThreads();  // the waiting workers give up their turn
    EXPECT_FALSE(page->AnyWorkerRunning());
    frame::HardwareBusy().Release();
    EXPECT_TRUE(g_bStopLedThreads.load());
    page->OnCpuPhaseButton();
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_POLL);
    page->OnTimer(CMainBoardLEDDlg::IDT_LED_WISP_WATCH);
    // After the stop, the button and both timer inputs start nothing; the 400 ms wait gives any
    // start time to show up.
    QTest::qWait(400);
    EXPECT_FALSE(page->AnyWorkerRunning());
    EXPECT_EQ(page->StartCount(CMainBoardLEDDlg::kCpu), 0u);
    EXPECT_EQ(page->StartCount(CMainBoardLEDDlg::kPoll), 0u);
    // Not even the three workers stopped while waiting wrote anything to the board.
    EXPECT_TRUE(board.Writes().empty());
}

}  // namespace
}  // namespace power_test
