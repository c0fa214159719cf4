/*
 * Tests for the page that switches the one-button over-clocking mode. Each test opens the page
 * through the harness on a scripted profile board, clicks its switch with the dialog answers
 * queued in advance, and then compares the recorded BIOS writes, the pictures shown, the message
 * texts and styles, and the count of reboot requests. The board's vendor, chipset text, board id
 * and baseboard version choose which items and which questions are used. The helpers below trim
 * picture paths, click the switch, set the reported baseboard version, and set the default locale
 * for one scope and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QLocale>
#include <QTest>

#include "frame/Statics.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/ProfileFixture.h"
#include "platform/ui/Language.h"
#include "platform/ui/Reboot.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace {

using profile_test::BiosWrite;
using profile_test::PageHarness;
using profile_test::ProfileBoard;
using namespace platform::ui;

// Message texts are compared whole, so any change of wording in the page has to be repeated here.
constexpr const char* kRestart =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";
constexpr const char* kKeep = "Do you want to keep the OC Wisp Lite settings?";
constexpr const char* kRestore = "System will restart and restore the default setting of frequency and voltage items.";
constexpr const char* kApply = "System will restart to apply.";

// Keeps only what follows the last backslash: a path ending in "Disable\Enable.bmp" gives
// "Enable.bmp". With no backslash, lastIndexOf gives -1, so mid(0) returns the whole path.
std::string Picture(const COCWispDisable& page, int id)
{
    const QString path = page.PicturePath(id);
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1).toStdString();
}

// A real mouse click, so the switch's own click handling runs, and with it the modal questions,
// which take their answers from the harness queue.
void Click(COCWispDisable& page) { QTest::mouseClick(&page.Switch(), Qt::LeftButton); }

// A simulated machine whose management service reports a baseboard version.
struct VersionedMachine {
    // In each loop this is declared before the harness, so the identity already exists when the
    // page is opened. The version string is what separates the 5122 cases.
    explicit VersionedMachine(const std::string& version)
    {
        sim::SetWmiIdentity(system.GetMachine(), sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB", version));
    }
    sim::SimulatedSystem system;
};

// Changes QLocale's default for one scope only, so later tests see the default they started with.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // Default-constructed during member initialisation, before the constructor body runs, so it
    // holds the default that was in force before setDefault was called.
    QLocale m_previous;
};

// Item 39 at 0 reads as the mode being on. Clicking with Cancel writes 1 and asks for no reboot.
// Clicking again with OK writes 0 and asks for exactly one reboot. The text picture then shows
// "CPU+Memory_Action.bmp", not the "TEXT_.bmp" shown at opening.
TEST(OCWispDisable, IntelSwitchWritesItem39AndRestartsOnlyAfterOk)
{
    PageHarness harness;
    ProfileBoard board;
    board.biosItems[39] = 0;
    auto* page = harness.Open<COCWispDisable>();
    EXPECT_TRUE(page->Switch().isChecked());
    EXPECT_TRUE(page->Switch().isVisibleTo(page));
    EXPECT_EQ(Picture(*page, 1290), "Enable.bmp");
    EXPECT_EQ(Picture(*page, 1292), "TEXT_.bmp");
    EXPECT_TRUE(page->Control(1294)->isHidden());

    const int before = RecordedRebootRequests();
    harness.dialogs.QueueAnswer(kIdCancel);
    Click(*page);
    EXPECT_EQ(board.biosWrites, (std::vector<BiosWrite>{{39, 1, true}}));
    EXPECT_EQ(Picture(*page, 1290), "Disable_Mouse On.bmp");
    EXPECT_EQ(Picture(*page, 1292), "CPU+Memory_.bmp");
    ASSERT_EQ(harness.dialogs.Messages().size(), 1u);
    EXPECT_EQ(harness.dialogs.Messages()[0].text, kRestart);
    EXPECT_EQ(harness.dialogs.Messages()[0].caption, "Tunewright");
    // The low nibble of the style holds the button set. The icon is checked with the next nibble,
    // 0xF0, further down.
    EXPECT_EQ(harness.dialogs.Messages()[0].style & 0x0F, unsigned{kOkCancel});
    EXPECT_EQ(RecordedRebootRequests(), before);

    harness.dialogs.QueueAnswer(kIdOk);
    Click(*page);
    EXPECT_EQ(board.biosWrites.back(), (BiosWrite{39, 0, true}));
    EXPECT_EQ(Picture(*page, 1290), "Enable.bmp");
    EXPECT_EQ(Picture(*page, 1292), "CPU+Memory_Action.bmp");
    EXPECT_EQ(RecordedRebootRequests(), before + 1);
}

// After OK the restart is requested; where none follows the user is told:
// logind refused it (the settings wait for the next restart), or the machine
// is a simulated one, which is never restarted.
TEST(OCWispDisable, ARestartThatDoesNotFollowOkIsTold)
{
    struct Case {
        const char* tag;
        RebootRequester requester;  // nullptr: the machine's own (here a simulated one)
        std::vector<std::string> after;
        unsigned icon;
        // Only the simulated machine adds to the recorded count. When a requester is installed it
        // does the requesting and nothing is recorded.
        int recorded;
    };
    const Case cases[] = {
        {"simulated", nullptr, {"The simulated machine is not restarted."}, kIconInfo, 1},
        {"refused", [] { return RebootRequest::Refused; },
         {"The computer could not be restarted.\nThe settings will take effect at the next restart."}, kIconWarning, 0},
        {"made", [] { return RebootRequest::Made; }, {}, kIconNone, 0},
    };
    for (const Case& c : cases) {
        PageHarness harness;
        ProfileBoard board;
        board.biosItems[39] = 0;
        auto* page = harness.Open<COCWispDisable>();
        // The previous requester is put back straight after the click, before any check, so later
        // cases and tests do not run with this case's requester.
        const RebootRequester previous = InstallRebootRequester(c.requester);
        const int before = RecordedRebootRequests();
        harness.dialogs.QueueAnswer(kIdOk);
        Click(*page);
        InstallRebootRequester(previous);
        std::vector<std::string> expected{kRestart};
        // The restart question always comes first. The case's follow-up message, if any, comes
        // after it.
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(harness.Messages(), expected) << c.tag;
        if (!c.after.empty()) {
            EXPECT_EQ(harness.dialogs.Messages().back().style & 0xF0, c.icon) << c.tag;
        }
        EXPECT_EQ(RecordedRebootRequests(), before + c.recorded) << c.tag;
    }
}

// Item 39 starts at 1, so the switch starts off. Two clicks toggle it on and then off. Each click
// writes 39 with the flag set and then 151 = 1 with it clear; item 151 gets 1 in both directions.
TEST(OCWispDisable, X58AlsoWritesItem151WithoutChecksumBothWays)
{
    PageHarness harness;
    ProfileBoard board;
    board.texts[2] = "X58";
    board.biosItems[39] = 1;
    auto* page = harness.Open<COCWispDisable>();
    EXPECT_FALSE(page->Switch().isChecked());
    EXPECT_EQ(Picture(*page, 1290), "Disable_Mouse On.bmp");
    harness.dialogs.QueueAnswer(kIdCancel);
    Click(*page);
    harness.dialogs.QueueAnswer(kIdCancel);
    Click(*page);
    EXPECT_EQ(board.biosWrites,
              (std::vector<BiosWrite>{{39, 0, true}, {151, 1, false}, {39, 1, true}, {151, 1, false}}));
}

// While the board's button is pressed the switch and its state picture are
// hidden and the button's animation plays (on AMD boards only on 5133 and on
// 5122 of version "5.").
TEST(OCWispDisable, PressedButtonShowsTheAnimationInPlaceOfTheSwitch)
{
    struct Case {
        const char* vendor;
        int boardId;
        const char* version;
        // The animation is expected for Intel 5136, AMD 5133 and AMD 5122 of version "5.0". It is
        // not expected for 5122 "2.0" or for 5124.
        bool animation;
    };
    const Case cases[] = {
        {"Intel", 5136, "1.0", true},
        {"AMD", 5133, "1.0", true},
        {"AMD", 5122, "5.0", true},
        {"AMD", 5122, "2.0", false},
        {"AMD", 5124, "5.0", false},
    };
    for (const Case& c : cases) {
        VersionedMachine machine(c.version);
        PageHarness harness;
        ProfileBoard board;
        board.texts[0] = c.vendor;
        board.boardId = c.boardId;
        // False here means the button is pressed, which hides the switch and its state picture.
        board.buttonOff = false;
        board.biosItems[39] = 0;
        auto* page = harness.Open<COCWispDisable>();
        EXPECT_FALSE(page->Switch().isVisibleTo(page)) << c.boardId;
        EXPECT_FALSE(page->Control(1290)->isVisibleTo(page)) << c.boardId;
        EXPECT_FALSE(page->Switch().isChecked()) << c.boardId;
        auto* animation = qobject_cast<CPictureEx*>(page->Control(1294));
        EXPECT_EQ(animation->isVisibleTo(page), c.animation) << c.boardId;
        if (c.animation) {
            EXPECT_TRUE(animation->IsAnimated()) << c.boardId;
            EXPECT_TRUE(animation->IsPlaying()) << c.boardId;
        }
        // Control 1291 stays visible under the pressed button only when the vendor text is
        // "Intel".
        EXPECT_EQ(page->Control(1291)->isVisibleTo(page), std::string(c.vendor) == "Intel") << c.boardId;
    }
}

TEST(OCWispDisable, TextPictureFollowsTheSystemLanguage)
{
    struct Case {
        QLocale locale;
        const char* picture;
    };
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "TEXT_Chinese_T.bmp"},
        {QLocale(QLocale::Chinese, QLocale::China), "TEXT_Chinese_S.bmp"},
        {QLocale(QLocale::German, QLocale::Germany), "TEXT_.bmp"},
    };
    for (const Case& c : cases) {
        LocaleScope locale(c.locale);
        PageHarness harness;
        ProfileBoard board;
        auto* page = harness.Open<COCWispDisable>();
        EXPECT_EQ(Picture(*page, 1292), c.picture);
        // Whatever the language, a click replaces the text picture with "CPU+Memory_.bmp".
        harness.dialogs.QueueAnswer(kIdCancel);
        Click(*page);
        EXPECT_EQ(Picture(*page, 1292), "CPU+Memory_.bmp");
    }
    // The ids are checked directly for locales that the picture cases above do not cover.
    EXPECT_EQ(LangIdOf(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong)), 0x0404);
    EXPECT_EQ(LangIdOf(QLocale(QLocale::Chinese, QLocale::Singapore)), 0x0804);
    EXPECT_EQ(LangIdOf(QLocale(QLocale::English, QLocale::UnitedStates)), 0x0409);
}

// AMD boards other than "AMD7s" and the restore boards: on writes the switch
// item and the over-clocking set; off asks first whether to keep the settings.
TEST(OCWispDisable, AmdSetsByDirectionAndAnswer)
{
    // The switch-on set: item 278, then item 291 written with the flag clear, then the
    // over-clocking items. Switching off with No writes 278, restores the items to other values,
    // and writes 291 = 0.
    const std::vector<BiosWrite> on = {{278, 1, true},  {291, 30, false}, {235, 221, true}, {231, 134, true},
                                       {238, 62, true}, {236, 238, true}, {288, 0, true},   {287, 0, true},
                                       {289, 1, true},  {290, 1, true}};
    const std::vector<BiosWrite> offNo = {{278, 0, true},   {224, 10, true}, {235, 200, true}, {231, 0, true},
                                          {238, 0, true},   {236, 200, true}, {288, 1, true},  {287, 2, true},
                                          {291, 0, false},  {289, 0, true},  {290, 0, true}};
    struct Case {
        bool startSet;
        // Zero for the switch-on case, which has no keep question, so nothing is queued for it.
        int answer;  // to the keep question (off only)
        std::vector<BiosWrite> writes;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {false, 0, on, {kRestart}},
        {true, kIdNo, offNo, {kKeep, kRestore, kRestart}},
        {true, kIdYes, {{278, 0, true}}, {kKeep, kApply, kRestart}},
        {true, kIdCancel, {}, {kKeep}},
    };
    for (const Case& c : cases) {
        VersionedMachine machine("1.0");
        PageHarness harness;
        ProfileBoard board;
        board.texts = {{0, "AMD"}};
        board.boardId = 5124;
        // On these boards item 278 decides whether the switch starts checked.
        board.biosItems[278] = c.startSet ? 1 : 0;
        auto* page = harness.Open<COCWispDisable>();
        ASSERT_EQ(page->Switch().isChecked(), c.startSet);
        EXPECT_EQ(Picture(*page, 1292), c.startSet ? "CPU+Memory_Action.bmp" : "CPU+Memory_.bmp");
        if (c.answer) harness.dialogs.QueueAnswer(c.answer);
        // Answers are used in order: the keep answer, then OK to the notice when three messages
        // are expected, then Cancel to the restart question. With Cancel to the keep question, the
        // queued answers after it are never used.
        if (c.messages.size() == 3) harness.dialogs.QueueAnswer(kIdOk);  // the notice before the restart question
        harness.dialogs.QueueAnswer(kIdCancel);  // the restart question
        Click(*page);
        EXPECT_EQ(board.biosWrites, c.writes) << c.answer;
        EXPECT_EQ(harness.Messages(), c.messages) << c.answer;
        if (c.answer == kIdCancel) {
            // Nothing was written: the switch and its picture show it set still.
            EXPECT_TRUE(page->Switch().isChecked());
            EXPECT_EQ(Picture(*page, 1290), "Enable.bmp");
            EXPECT_EQ(Picture(*page, 1292), "CPU+Memory_Action.bmp");
        }
    }
}

// "AMD7s" boards use item 206; the restore boards switch off without the
// keep question.
TEST(OCWispDisable, Amd7sAndRestoreBoards)
{
    struct Case {
        const char* tag;
        int boardId;
        const char* version;
        bool startSet;
        std::vector<BiosWrite> writes;
        std::vector<std::string> messages;
    };
    // Traced from the cases: AMD7s 5124 "1.0" switching on also writes 221 = 30, and 5137 writes
    // only 206. Switching off writes 206 with the flag set and then clear, and 5124 "4.0" adds 152
    // = 10. Boards with an empty tag, 5133 or 5122 of any version, write 278 and 291 = 0 and give
    // the notice without asking the keep question.
    const Case cases[] = {
        {"AMD7s", 5124, "1.0", false, {{206, 1, true}, {221, 30, false}}, {kRestart}},
        {"AMD7s", 5137, "1.0", false, {{206, 1, true}}, {kRestart}},
        {"AMD7s", 5124, "4.0", true, {{206, 0, true}, {206, 0, false}, {152, 10, true}}, {kRestore, kRestart}},
        {"AMD7s", 5133, "1.0", true, {{206, 0, true}, {206, 0, false}}, {kRestore, kRestart}},
        {"", 5133, "1.0", true, {{278, 0, true}, {291, 0, false}}, {kRestore, kRestart}},
        {"", 5122, "2.0", true, {{278, 0, true}, {291, 0, false}}, {kRestore, kRestart}},
        {"", 5122, "5.0", true, {{278, 0, true}, {291, 0, false}}, {kRestore, kRestart}},
    };
    for (const Case& c : cases) {
        VersionedMachine machine(c.version);
        PageHarness harness;
        ProfileBoard board;
        board.texts = {{0, "AMD"}, {1, c.tag}};
        board.boardId = c.boardId;
        // Both items are set, so the switch reads the same state whichever item the board variant
        // uses.
        board.biosItems[206] = c.startSet ? 1 : 0;
        board.biosItems[278] = c.startSet ? 1 : 0;
        auto* page = harness.Open<COCWispDisable>();
        ASSERT_EQ(page->Switch().isChecked(), c.startSet) << c.boardId;
        // Two expected messages mean the restore notice comes before the restart question and
        // needs its own OK.
        if (c.messages.size() == 2) harness.dialogs.QueueAnswer(kIdOk);  // the notice before the restart question
        harness.dialogs.QueueAnswer(kIdCancel);  // the restart question
        Click(*page);
        EXPECT_EQ(board.biosWrites, c.writes) << c.tag << " " << c.boardId << " " << c.version;
        EXPECT_EQ(harness.Messages(), c.messages) << c.tag << " " << c.boardId;
    }
}

// Only the message is built and checked, with nothing sent: the Reboot call on logind's manager
// interface, carrying a single boolean argument, true.
TEST(OCWispDisable, RebootIsAskedOfLogind)
{
    const QDBusMessage message = LogindRebootMessage();
    EXPECT_EQ(message.service().toStdString(), "org.freedesktop.login1");
    EXPECT_EQ(message.path().toStdString(), "/org/freedesktop/login1");
    EXPECT_EQ(message.interface().toStdString(), "org.freedesktop.login1.Manager");
    EXPECT_EQ(message.member().toStdString(), "Reboot");
    ASSERT_EQ(message.arguments().size(), 1);
    EXPECT_EQ(message.arguments()[0], QVariant(true));
}

}  // namespace
