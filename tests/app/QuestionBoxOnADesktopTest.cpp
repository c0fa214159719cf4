// Message boxes on a real desktop: an X server of its own (Xvfb, on a free
// display, local connections only) with a window manager (openbox) that frames
// every box with a title bar and borders and puts the main window where it
// likes. There the program asks "Not recommended ..." about a row with its
// window where the window manager put it, then moved to the centre, to each
// screen edge and with the row at the screen's foot, and each box, its whole
// frame included, stands beside the row asked about, within the screen. And
// every box stands where the window is: the first box of a run that keeps
// nothing in sight centred on the window, wherever the window stands; the
// one-button switch's questions beside the switch; a box the window manager
// moves while it settles placed again, one it moves later left there. And a
// window moved by its background (the main window, the About box) moves only
// while dragged: a tap or a click on its background, the pointer then moved
// on with no button held, leaves it where it stands; a drag with the button
// held moves it, and the release ends the move; the first drag of a run, the
// window where the window manager placed it, moves it by the drag. The pointer
// and its button move through the X server's test extension, as a hand's would.
//
// The test itself runs on the offscreen platform like every other: it starts
// the X server and the window manager, runs the cases in a process of this
// program on that display (QT_QPA_PLATFORM=xcb), and ends all three. The
// cases read where the X server has each window through xcb in their own
// process: they start no process of their own (a child started there would
// end ThreadSanitizer's watch of that process).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/BitmapDialog.h"
#include "frame/BitmapSlider.h"
#include "frame/PageIds.h"
#include "frame/Workers.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "ProgramRun.h"
#include "sim/Machine.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

#if TUNEWRIGHT_WITH_XCB
#include <xcb/xcb.h>
#endif
#if TUNEWRIGHT_WITH_XTEST
#include <xcb/xtest.h>
#endif

namespace {

constexpr const char* kDesktopCases = "QuestionBoxOnADesktop.DISABLED_StandsBesideItsRowWhereverTheWindowStands";
constexpr const char* kBoxCases = "QuestionBoxOnADesktop.DISABLED_EveryBoxStandsWhereTheWindowIs";
constexpr const char* kMoveCases = "WindowOnADesktop.DISABLED_MovesByItsBackgroundOnlyWhileDragged";
constexpr const char* kFirstDragCases = "WindowOnADesktop.DISABLED_MovesByTheFirstDragWherePlaced";
constexpr const char* kAskedPrefix = "Not recommended ";

// --- the X server, read through xcb in this process ---

#if TUNEWRIGHT_WITH_XCB
// A connection of the test's own to an X server.
class XServer {
public:
    explicit XServer(const QByteArray& display = qgetenv("DISPLAY")) : m_connection(xcb_connect(display.constData(), &m_screen))
    {
        if (xcb_connection_has_error(m_connection)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int n = 0; n < m_screen && screens.rem > 0; ++n) xcb_screen_next(&screens);
        if (screens.rem > 0) m_root = screens.data->root;
    }
    ~XServer() { xcb_disconnect(m_connection); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Connected() const { return m_root != 0; }

    // Whether a window manager runs: it names its own window on the root window.
    bool Managed()
    {
        const auto check = Cardinals(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
        return !check.empty() && check[0] != 0;
    }

    // Where the X server has a window's own area on the screen.
    std::optional<QRect> Area(WId window)
    {
        const auto id = static_cast<xcb_window_t>(window);
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr),
                                                 &std::free);
        if (!geometry) return std::nullopt;
        Reply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, id, m_root, 0, 0), nullptr),
            &std::free);
        if (!place) return std::nullopt;
        return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
    }

    // The frame the window manager drew around a window, as it tells it
    // (_NET_FRAME_EXTENTS: left, right, top, bottom); nothing when unframed.
    std::optional<QMargins> Frame(WId window)
    {
        const auto extents = Cardinals(static_cast<xcb_window_t>(window), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        if (extents.size() != 4) return std::nullopt;
        const QMargins frame(static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                             static_cast<int>(extents[3]));
        if (frame.isNull()) return std::nullopt;
        return frame;
    }

    // Has the window manager move a window's frame to corner, as a pager or
    // the window manager's own placement does (_NET_MOVERESIZE_WINDOW).
    void MoveFrame(WId window, const QPoint& corner)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = Atom("_NET_MOVERESIZE_WINDOW");
        // North-west gravity (the frame's corner), x and y given, from a pager.
        message.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (2u << 12);
        message.data.data32[1] = static_cast<std::uint32_t>(corner.x());
        message.data.data32[2] = static_cast<std::uint32_t>(corner.y());
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // What the window manager says it supports (_NET_SUPPORTED), and a
    // changed list in its place: a window manager without the window
    // system's move is one that never had _NET_WM_MOVERESIZE.
    std::vector<std::uint32_t> Supported() { return Cardinals(m_root, "_NET_SUPPORTED", XCB_ATOM_ATOM, 1024); }
    void SetSupported(const std::vector<std::uint32_t>& atoms)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        xcb_flush(m_connection);
    }
    std::vector<std::uint32_t> SupportedWithoutTheMove()
    {
        std::vector<std::uint32_t> atoms = Supported();
        atoms.erase(std::remove(atoms.begin(), atoms.end(), Atom("_NET_WM_MOVERESIZE")), atoms.end());
        return atoms;
    }

#if TUNEWRIGHT_WITH_XTEST
    // The pointer and its left button as a hand moves them, through the X
    // server's test extension: Point moves the pointer, Press and Release the
    // button; Tap presses and releases at once, as a touchpad's tap does.
    void Point(const QPoint& at) { Fake(XCB_MOTION_NOTIFY, 0, at); }
    void Press() { Fake(XCB_BUTTON_PRESS, 1); }
    void Release() { Fake(XCB_BUTTON_RELEASE, 1); }
    void Tap()
    {
        Fake(XCB_BUTTON_PRESS, 1, std::nullopt, false);
        Fake(XCB_BUTTON_RELEASE, 1);
    }
#endif

private:
#if TUNEWRIGHT_WITH_XTEST
    void Fake(std::uint8_t type, std::uint8_t detail, std::optional<QPoint> at = std::nullopt, bool flush = true)
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, at ? m_root : xcb_window_t{XCB_NONE},
                            static_cast<std::int16_t>(at ? at->x() : 0), static_cast<std::int16_t>(at ? at->y() : 0), 0);
        if (flush) xcb_flush(m_connection);
    }
#endif

    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;

    xcb_atom_t Atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // A property of 32-bit values of a window (its first most values).
    std::vector<std::uint32_t> Cardinals(xcb_window_t window, const char* name, xcb_atom_t type, std::uint32_t most = 16)
    {
        Reply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, Atom(name), type, 0, most), nullptr),
            &std::free);
        if (!property || property->format != 32) return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
        return {values, values + xcb_get_property_value_length(property.get()) / 4};
    }

    int m_screen = 0;
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};
#endif

// --- the desktop's processes ---

// A process of the test's, ended (and waited for) when the test ends however it ends.
class OwnProcess {
public:
    OwnProcess() { m_process.setProcessChannelMode(QProcess::SeparateChannels); }
    ~OwnProcess() { End(); }
    OwnProcess(const OwnProcess&) = delete;
    OwnProcess& operator=(const OwnProcess&) = delete;

    QProcess& operator*() { return m_process; }
    QProcess* operator->() { return &m_process; }
    void End()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// Runs the cases named by filter in a process of this program on a desktop of
// its own, with a screen of the size given: they pass, the window manager
// running to their end.
void RunOnADesktop(const char* screen, const char* filter)
{
#if TUNEWRIGHT_WITH_XCB
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    ASSERT_FALSE(xvfb.isEmpty() || openbox.isEmpty())
        << "Xvfb and openbox (packages xvfb, openbox) are needed; scripts/deps.sh installs them";
    TempFolder folder;

    // The X server picks a free display and names it on its standard output.
    OwnProcess server;
    server->start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", QString(screen) + "x24", "-noreset"});
    ASSERT_TRUE(server->waitForStarted(10000));
    QString display;
    QElapsedTimer waited;
    waited.start();
    while (display.isEmpty() && waited.elapsed() < 30000 && server->state() == QProcess::Running) {
        server->waitForReadyRead(100);
        const QString line = QString::fromLatin1(server->readAllStandardOutput()).trimmed();
        if (!line.isEmpty()) display = ":" + line;
    }
    ASSERT_FALSE(display.isEmpty()) << "Xvfb named no display: " << server->readAllStandardError().toStdString();

    // Everything on the desktop keeps its files in the test's folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QDir(QString::fromStdString(folder.Path())).mkpath("runtime");
    QFile::setPermissions(QString::fromStdString(folder.File("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("DISPLAY", display);
    environment.insert("HOME", QString::fromStdString(folder.Path()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.File("config")));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString(folder.File("cache")));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder.File("runtime")));
    environment.remove("XAUTHORITY");
    environment.remove("WAYLAND_DISPLAY");
    // A session bus the desktop does not have: without one named, the D-Bus
    // library would start dbus-launch to find one, a child of the cases' process.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString(folder.File("no-session-bus")));

    OwnProcess manager;
    manager->setProcessEnvironment(environment);
    manager->start(openbox, {"--sm-disable"});
    ASSERT_TRUE(manager->waitForStarted(10000));
    // The window manager runs once it has named itself on the root window.
    {
        XServer x(display.toLocal8Bit());
        ASSERT_TRUE(x.Connected()) << "no connection to " << display.toStdString();
        bool managing = false;
        waited.restart();
        while (!(managing = x.Managed()) && waited.elapsed() < 30000 && manager->state() == QProcess::Running)
            QTest::qWait(100);
        ASSERT_TRUE(managing) << "openbox did not start: " << manager->readAllStandardError().toStdString();
    }

    // The cases, in this program on the desktop. What the desktop's own D-Bus
    // library keeps to the end is no leak of the program's.
    folder.Write("leaks.supp", "leak:libdbus-1.so\n");
    const QString leaks = environment.value("LSAN_OPTIONS");
    environment.insert("LSAN_OPTIONS", (leaks.isEmpty() ? "" : leaks + ":") + "suppressions=" +
                                           QString::fromStdString(folder.File("leaks.supp")));
    OwnProcess cases;
    environment.insert("QT_QPA_PLATFORM", "xcb");
    cases->setProcessEnvironment(environment);
    cases->setProcessChannelMode(QProcess::MergedChannels);
    cases->start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + filter});
    ASSERT_TRUE(cases->waitForStarted(10000));
    const bool ended = cases->waitForFinished(480000);
    const std::string output = cases->readAll().toStdString();
    std::cout << output;
    ASSERT_TRUE(ended) << "the cases did not end within 8 minutes";
    EXPECT_EQ(cases->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cases->exitCode(), 0);
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the cases did not pass";
    EXPECT_EQ(manager->state(), QProcess::Running) << "openbox ended before the cases did";
#else
    (void)screen;
    (void)filter;
    GTEST_SKIP() << "built without libxcb, which the test reads the X server with";
#endif
}

TEST(QuestionBoxOnADesktop, StandsBesideItsRowUnderAWindowManager)
{
    RunOnADesktop("1280x1024", kDesktopCases);
}

TEST(QuestionBoxOnADesktop, EveryBoxStandsWhereTheWindowIsUnderAWindowManager)
{
    RunOnADesktop("1024x768", kBoxCases);
}

TEST(WindowOnADesktop, MovesByItsBackgroundOnlyWhileDraggedUnderAWindowManager)
{
#if TUNEWRIGHT_WITH_XTEST
    RunOnADesktop("1280x1024", kMoveCases);
#else
    GTEST_SKIP() << "built without the X server's test extension (package libxcb-xtest0-dev), which the test moves the pointer with";
#endif
}

// Where the window manager places the window (a screen too small for the
// program to centre it), the first drag of a run moves it by the drag.
TEST(WindowOnADesktop, MovesByTheFirstDragWhereTheWindowManagerPlacedIt)
{
#if TUNEWRIGHT_WITH_XTEST
    RunOnADesktop("1024x768", kFirstDragCases);
#else
    GTEST_SKIP() << "built without the X server's test extension (package libxcb-xtest0-dev), which the test moves the pointer with";
#endif
}

// --- the cases, on the desktop ---

#if TUNEWRIGHT_WITH_XCB

// A row of a page that asks, as its controls: slider, value, caption, "-", "+".
struct AskedRow {
    int slider, value, caption, minus, plus;
    int kind;  // its recommended window
};

// The one-button settings page's rows that ask (its voltage rows).
const std::vector<AskedRow>& OneButtonAskingRows()
{
    static const std::vector<AskedRow> rows = {
        {2203, 1076, 1026, 3304, 3204, 3}, {2204, 1077, 1027, 3305, 3205, 4}, {1017, 1078, 1038, 3307, 3207, 6},
        {1018, 1079, 1039, 3309, 3208, 7},  {1019, 1080, 1040, 3310, 3209, 8}, {1020, 1081, 1041, 3311, 3210, 9},
    };
    return rows;
}

enum class Page { Overclocking, OneButtonSettings };

struct DesktopCase {
    const char* machine;
    Page page;
    const char* caption;  // the asked row's caption begins so (case aside)
};

// One placement, as the user sees it.
struct Placement {
    std::string where;
    QRect window;     // as the X server has it
    QPoint qtWindow;  // the window's corner as Qt has it
    QRect row;
    QRect box;     // the whole frame
    bool framed = false;
};

// Waits until what gives settles: unchanged for 300 ms (within 10 s).
template <typename Value>
Value Settled(const std::function<Value()>& give)
{
    Value last = give();
    QElapsedTimer total, still;
    total.start();
    still.start();
    while (total.elapsed() < 10000 && still.elapsed() < 300) {
        QTest::qWait(20);
        const Value now = give();
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    return last;
}

// Where the X server has a box once it stands still, its whole frame as the
// window manager drew it (the box's own area when it drew none).
struct BoxSeen {
    QRect frame;
    bool framed = false;
};
BoxSeen StandingBox(XServer& x, QWidget& box)
{
    std::optional<QMargins> frame;
    QElapsedTimer framing;
    framing.start();
    const bool frameless = box.windowFlags().testFlag(Qt::FramelessWindowHint);
    while (!(frame = x.Frame(box.winId())) && !frameless && framing.elapsed() < 10000) QTest::qWait(50);
    const std::optional<QRect> area = Settled<std::optional<QRect>>([&] { return x.Area(box.winId()); });
    return {area ? area->marginsAdded(frame.value_or(QMargins())) : box.frameGeometry(), frame.has_value()};
}

// The over-clocking page (Basic), brought forward.
CTierdeckPage* ShowOverclocking(CTunewrightDlg& window)
{
    window.SendCommand(IDC_MENU_OC_BASIC);
    SettleGuiTurns();
    return window.ActivePage() ? qobject_cast<CTierdeckPage*>(window.ActivePage()->GetPage()) : nullptr;
}

// A row's option outside its recommended window nearest to the top.
std::optional<int> OutsideItsWindow(const CBitmapSlider& slider, int kind)
{
    frame::HardwareTurn turn(10000);
    for (int index = slider.GetRangeMax(); index >= slider.GetRangeMin(); --index)
        if (g_pBoard->IsNotRecommended(index, kind)) return index;
    return std::nullopt;
}

// "x,y wxh".
std::string RectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// What was found, a line each.
std::string Lines(const std::vector<std::string>& found)
{
    std::string all;
    for (const std::string& slip : found) all += slip + "\n";
    return all;
}

TEST(QuestionBoxOnADesktop, DISABLED_StandsBesideItsRowWhereverTheWindowStands)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs on the desktop that StandsBesideItsRowUnderAWindowManager starts";
    XServer x;
    ASSERT_TRUE(x.Connected());
    const DesktopCase kCases[] = {
        {"QB5102", Page::Overclocking, "DRAM"},
        {"QB5104", Page::Overclocking, "CPU VCore"},
        {"QB5129_3", Page::Overclocking, "CPU PLL"},
        {"QB5112", Page::OneButtonSettings, "PCH 1.8"},
    };
    platform::ui::ScriptedHost notices;
    // "Not recommended" on Qt's own box, every other message noted.
    class DesktopHost final : public platform::ui::Host {
    public:
        explicit DesktopHost(platform::ui::Host& others) : m_others(others) {}
        int MessageBox(const std::string& text, const std::string& caption, unsigned style) override
        {
            if (text.rfind(kAskedPrefix, 0) == 0) return platform::ui::WidgetsHost().MessageBox(text, caption, style);
            return m_others.MessageBox(text, caption, style);
        }
        std::optional<std::string> FileDialog(const platform::ui::FileDialogRequest& r) override { return m_others.FileDialog(r); }
        void OpenUrl(const std::string& url) override { m_others.OpenUrl(url); }

    private:
        platform::ui::Host& m_others;
    } host(notices);
    platform::ui::ScopedHost scope(host);

    std::vector<Placement> placements;
    std::vector<std::string> found;
    for (const DesktopCase& c : kCases) {
        SCOPED_TRACE(c.machine);
        TempFolder home(true);
        auto selection = app_test::Select(c.machine);
        ASSERT_NE(selection, nullptr);
        app_test::RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
            // The page and the row asked about.
            std::function<QWidget*(int)> control;
            std::function<void()> apply, finish;
            std::optional<AskedRow> asked;
            auto byCaption = [&](const AskedRow& row) {
                auto* caption = qobject_cast<QLabel*>(control(row.caption));
                return caption && caption->isVisible() &&
                       caption->text().startsWith(QString::fromLatin1(c.caption), Qt::CaseInsensitive);
            };
            if (c.page == Page::Overclocking) {
                CTierdeckPage* oc = ShowOverclocking(window);
                ASSERT_NE(oc, nullptr);
                control = [oc](int id) { return oc->GetDlgItem(id); };
                for (const overclock::OcRow* row : oc->Rows())
                    if (row->kind != 0 && row->IsItem() && !asked) {
                        const AskedRow candidate{row->slider, row->value, row->caption, row->minus, row->plus, row->kind};
                        if (byCaption(candidate)) asked = candidate;
                    }
                apply = [oc] { oc->Button(CTierdeckPage::IDC_APPLY)->click(); };
                finish = [oc] {
                    EXPECT_TRUE(QTest::qWaitFor([oc] { return !oc->Worker(CTierdeckPage::kApplySlot).Running(); }, 30000));
                    QCoreApplication::processEvents();
                };
            } else {
                QTest::mouseClick(window.MenuButton(IDC_MENU_OVERCLOCKING), Qt::LeftButton);
                SettleGuiTurns();
                window.SendCommand(ID_SHOW_OC_WISP_ENABLE);
                SettleGuiTurns();
                auto* wisp = window.ActivePage() ? qobject_cast<COCWispEnable*>(window.ActivePage()->GetPage()) : nullptr;
                ASSERT_NE(wisp, nullptr) << "no one-button settings page";
                control = [wisp](int id) { return wisp->GetDlgItem(id); };
                for (const AskedRow& row : OneButtonAskingRows())
                    if (!asked && byCaption(row)) asked = row;
                apply = [wisp] { qobject_cast<QAbstractButton*>(wisp->GetDlgItem(COCWispEnable::IDC_WISP_APPLY))->click(); };
                finish = [wisp] {
                    wisp->JoinPasses();
                    QCoreApplication::processEvents();
                };
            }
            ASSERT_TRUE(asked) << "no row \"" << c.caption << "\"";
            auto* slider = qobject_cast<CBitmapSlider*>(control(asked->slider));
            ASSERT_NE(slider, nullptr);
            const std::optional<int> outside = OutsideItsWindow(*slider, asked->kind);
            ASSERT_TRUE(outside) << "the row has no option outside its window";
            // The row's area within the window.
            auto rowInWindow = [&] {
                QRect area;
                for (int id : {asked->slider, asked->value, asked->caption, asked->minus, asked->plus})
                    if (QWidget* w = control(id); w && w->isVisible()) area |= QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
                return area;
            };

            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
            const QRect screen = window.screen()->availableGeometry();
            const QSize size = window.size();  // the main window has no frame of its own
            struct Where {
                const char* name;
                std::optional<QPoint> to;  // the window's corner; nothing: where the window manager put it
            };
            const int midX = screen.center().x() - size.width() / 2;
            const int midY = screen.center().y() - size.height() / 2;
            const Where wheres[] = {
                {"where the window manager put it", std::nullopt},
                {"at the centre", QPoint(midX, midY)},
                {"at the left edge", QPoint(screen.left(), midY)},
                {"at the right edge", QPoint(screen.right() + 1 - size.width(), midY)},
                {"at the top edge", QPoint(midX, screen.top())},
                {"at the bottom edge", QPoint(midX, screen.bottom() + 1 - size.height())},
                // Partly below the screen: the row at its foot.
                {"with the row at the screen's foot", QPoint(midX, screen.bottom() - 10 - rowInWindow().bottom())},
            };
            for (const Where& where : wheres) {
                if (where.to) window.move(*where.to);
                // Where the window stands once the window manager is done with it.
                const QPoint corner = Settled<QPoint>([&] { return window.mapToGlobal(QPoint(0, 0)); });
                const std::optional<QRect> onServer = x.Area(window.winId());
                Placement placement;
                placement.where = std::string(c.machine) + (c.page == Page::Overclocking ? " over-clocking page, " : " one-button settings page, ") +
                                  c.caption + ", window " + where.name;
                if (!onServer) {
                    found.push_back(placement.where + ": the X server tells nothing of the window");
                    continue;
                }
                // Qt may not have heard where the window manager put the window.
                placement.qtWindow = corner;
                placement.window = QRect(onServer->topLeft(), size);
                bool asking = false;
                platform::ui::SetMessageBoxDriver([&](QMessageBox& box) {
                    asking = true;
                    const BoxSeen seen = StandingBox(x, box);
                    placement.framed = seen.framed;
                    placement.box = seen.frame;
                    placement.row = rowInWindow().translated(placement.window.topLeft());
                    box.button(QMessageBox::Cancel)->click();
                });
                slider->SetPos(*outside);
                emit slider->notify(CBitmapSlider::kMovedMessage, asked->slider, *outside);
                apply();
                SettleGuiTurns();
                finish();
                platform::ui::SetMessageBoxDriver(nullptr);
                if (!asking) {
                    found.push_back(placement.where + ": no question");
                    continue;
                }
                placements.push_back(placement);
                if (!placement.framed) found.push_back(placement.where + ": the box was not framed by the window manager");
                if (placement.box.intersects(placement.row)) found.push_back(placement.where + ": the box covers the row");
                if (!screen.contains(placement.box)) found.push_back(placement.where + ": the box leaves the screen");
            }
        });
    }
    for (const Placement& p : placements)
        std::cout << "placed: " << p.where << " at " << RectText(p.window)
                  << (p.qtWindow == p.window.topLeft() ? "" : " (Qt: " + std::to_string(p.qtWindow.x()) + "," + std::to_string(p.qtWindow.y()) + ")")
                  << "; row " << RectText(p.row) << "; box frame "
                  << RectText(p.box) << (p.framed ? "" : " (not framed)") << "\n";
    EXPECT_EQ(placements.size(), std::size(kCases) * 7);
    EXPECT_EQ(Lines(found), "");
}

// --- every box where the window is ---

// What opens the box: the first box of a run, a notice that keeps nothing in
// sight (an over-clocking Apply whose writes the chips refuse) or the About
// box; a click on the one-button switch of the switch page or of the settings
// page; a row's question (Apply with the row outside its recommended window).
enum class Asker { Notice, About, SwitchPage, SettingsSwitch, Row };
// Where the main window stands before the box opens.
enum class Stand { ManagersPlace, TopLeft, BottomRight, PartlyOffRight, Centre };
// What the window manager does with the box once it stands still: nothing; a
// move while it settles (as it placed a box of its own accord in a few runs:
// 132 px across, 20 px up); the same move once it has settled (as a user's
// move with the keyboard would be).
enum class Move { None, WhileSettling, AfterSettled };

struct BoxCase {
    const char* what;
    const char* machine;
    Asker asker;
    Stand stand;
    Move move;
    const char* caption = nullptr;  // Row: the row asked about (its caption begins so, case aside)
};

constexpr QPoint kManagersMove(132, -20);
// A box stands beside what it keeps in sight: not over it, and no further
// from it than this.
constexpr int kBeside = 16;

TEST(QuestionBoxOnADesktop, DISABLED_EveryBoxStandsWhereTheWindowIs)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs on the desktop that EveryBoxStandsWhereTheWindowIsUnderAWindowManager starts";
    XServer x;
    ASSERT_TRUE(x.Connected());
    const BoxCase kCases[] = {
        {"notice, first box of the run", "QB5105", Asker::Notice, Stand::ManagersPlace, Move::None},
        {"notice, first box of the run", "QB5105", Asker::Notice, Stand::TopLeft, Move::None},
        {"notice, first box of the run", "QB5122_2", Asker::Notice, Stand::BottomRight, Move::None},
        {"notice, first box of the run", "QB5116", Asker::Notice, Stand::PartlyOffRight, Move::None},
        {"About box, first box of the run", "QB5105", Asker::About, Stand::ManagersPlace, Move::None},
        {"switch page's switch", "QB5105", Asker::SwitchPage, Stand::ManagersPlace, Move::None},
        {"switch page's switch", "QB5122_2+switch-on", Asker::SwitchPage, Stand::BottomRight, Move::None},
        {"settings page's switch", "QB5112", Asker::SettingsSwitch, Stand::ManagersPlace, Move::None},
        {"row's question", "QB5116", Asker::Row, Stand::ManagersPlace, Move::WhileSettling, "DDR_VREF_DA_B"},
        {"notice, first box of the run", "QB5105", Asker::Notice, Stand::Centre, Move::WhileSettling},
        {"switch page's switch", "QB5134", Asker::SwitchPage, Stand::ManagersPlace, Move::WhileSettling},
        {"row's question", "QB5116", Asker::Row, Stand::ManagersPlace, Move::AfterSettled, "DDR_VREF_DA_B"},
    };
    std::vector<std::string> found, seen;
    for (const BoxCase& c : kCases) {
        const std::string name = std::string(c.machine) + ", " + c.what +
                                 (c.move == Move::WhileSettling ? ", moved by the window manager while it settles"
                                  : c.move == Move::AfterSettled ? ", moved by the window manager once settled" : "");
        SCOPED_TRACE(name);
        TempFolder home(true);
        auto selection = app_test::Select(c.machine);
        ASSERT_NE(selection, nullptr);
        ASSERT_NE(selection->SimulatedMachine(), nullptr);
        app_test::RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
            // What the box keeps in sight (nothing: the window itself), and the click that opens it.
            std::function<QRect()> kept = [] { return QRect(); };
            std::function<void()> open, finish = [] { QCoreApplication::processEvents(); };
            auto inWindow = [&window](std::initializer_list<const QWidget*> controls) {
                QRect area;
                for (const QWidget* w : controls)
                    if (w && w->isVisible()) area |= QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
                return area;
            };
            if (c.asker == Asker::Notice || c.asker == Asker::Row) {
                CTierdeckPage* oc = ShowOverclocking(window);
                ASSERT_NE(oc, nullptr);
                finish = [oc] {
                    EXPECT_TRUE(QTest::qWaitFor([oc] { return !oc->Worker(CTierdeckPage::kApplySlot).Running(); }, 30000));
                    QCoreApplication::processEvents();
                };
                // The row moved, and where to.
                const overclock::OcRow* moved = nullptr;
                std::optional<int> to;
                for (const overclock::OcRow* row : oc->Rows()) {
                    CBitmapSlider* slider = oc->Slider(row->slider);
                    if (moved || !row->IsItem() || !slider->isVisible() || !slider->isEnabled()) continue;
                    if (c.asker == Asker::Row) {
                        if (!oc->Label(row->caption)->text().startsWith(QString::fromLatin1(c.caption), Qt::CaseInsensitive)) continue;
                        to = OutsideItsWindow(*slider, row->kind);
                    } else {
                        // A step the board takes without a question.
                        frame::HardwareTurn turn(10000);
                        for (const int step : {1, -1}) {
                            const int position = slider->GetPos() + step;
                            if (!to && position >= slider->GetRangeMin() && position <= slider->GetRangeMax() &&
                                (row->kind == 0 || !g_pBoard->IsNotRecommended(position, row->kind)))
                                to = position;
                        }
                    }
                    if (to) moved = row;
                }
                ASSERT_NE(moved, nullptr) << "no row to move";
                if (c.asker == Asker::Row)
                    kept = [=, &inWindow] {
                        return inWindow({oc->Slider(moved->slider), oc->Label(moved->value), oc->Label(moved->caption),
                                         oc->Button(moved->minus), oc->Button(moved->plus)});
                    };
                open = [=, &selection] {
                    CBitmapSlider* slider = oc->Slider(moved->slider);
                    slider->SetPos(*to);
                    emit slider->notify(CBitmapSlider::kMovedMessage, moved->slider, *to);
                    // The notice: the chips refuse the writes.
                    if (c.asker == Asker::Notice) selection->SimulatedMachine()->GetFaults().FailChipWrites(true);
                    oc->Button(CTierdeckPage::IDC_APPLY)->click();
                };
            } else if (c.asker == Asker::About) {
                open = [&window] { window.SendCommand(IDC_BN_ABOUT); };
            } else {
                QTest::mouseClick(window.MenuButton(IDC_MENU_OVERCLOCKING), Qt::LeftButton);
                SettleGuiTurns();
                QAbstractButton* wispSwitch = nullptr;
                if (c.asker == Asker::SwitchPage) {
                    window.SendCommand(ID_SHOW_OC_WISP_DISABLE);
                    SettleGuiTurns();
                    auto* page = window.ActivePage() ? qobject_cast<COCWispDisable*>(window.ActivePage()->GetPage()) : nullptr;
                    ASSERT_NE(page, nullptr) << "no switch page";
                    wispSwitch = &page->Switch();
                } else {
                    window.SendCommand(ID_SHOW_OC_WISP_ENABLE);
                    SettleGuiTurns();
                    auto* page = window.ActivePage() ? qobject_cast<COCWispEnable*>(window.ActivePage()->GetPage()) : nullptr;
                    ASSERT_NE(page, nullptr) << "no one-button settings page";
                    wispSwitch = page->WispSwitch();
                }
                ASSERT_TRUE(wispSwitch->isVisible() && wispSwitch->isEnabled()) << "the switch is not offered";
                kept = [=, &inWindow] { return inWindow({wispSwitch}); };
                open = [wispSwitch] { QTest::mouseClick(wispSwitch, Qt::LeftButton); };
            }

            // The window where the case has it (moved by the window manager, as
            // a user's drag of it would be), as the X server has it once it stands still.
            const QRect screen = window.screen()->availableGeometry();
            const QSize size = window.size();  // the main window has no frame of its own
            std::optional<QPoint> to;
            switch (c.stand) {
            case Stand::ManagersPlace: break;
            case Stand::TopLeft: to = screen.topLeft(); break;
            case Stand::BottomRight: to = screen.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height()); break;
            case Stand::PartlyOffRight: to = QPoint(screen.right() - size.width() / 2 + 40, screen.top() + 40); break;
            case Stand::Centre: to = screen.center() - QPoint(size.width() / 2, size.height() / 2); break;
            }
            if (to) x.MoveFrame(window.winId(), *to);
            const std::optional<QRect> onServer = Settled<std::optional<QRect>>([&] { return x.Area(window.winId()); });
            ASSERT_TRUE(onServer) << "the X server tells nothing of the window";
            const QRect windowArea = *onServer;

            // The first box of the click: where it stands, then what the window manager's move makes of it.
            int boxes = 0;
            BoxSeen placed, last;
            bool movedAway = false;
            QRect keep;
            const auto firstBox = [&](QWidget& box) {
                if (++boxes == 1) {
                    keep = kept().translated(windowArea.topLeft());
                    QElapsedTimer shown;
                    shown.start();
                    placed = last = StandingBox(x, box);
                    if (c.move != Move::None) {
                        // Once settled: after the box has stood for a while.
                        if (c.move == Move::AfterSettled) QTest::qWait(static_cast<int>(std::max<qint64>(0, 4000 - shown.elapsed())));
                        x.MoveFrame(box.winId(), placed.frame.topLeft() + kManagersMove);
                        QElapsedTimer moving;
                        moving.start();
                        while (!movedAway && moving.elapsed() < 5000) {
                            QTest::qWait(5);
                            const auto area = x.Area(box.winId());
                            movedAway = area && !placed.frame.contains(*area);
                        }
                        last = StandingBox(x, box);
                    }
                }
            };
            platform::ui::SetMessageBoxDriver([&](QMessageBox& box) {
                firstBox(box);
                // Every box is declined: nothing is kept and nothing restarts.
                for (const auto button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
                    if (QAbstractButton* b = box.button(button)) {
                        b->click();
                        break;
                    }
            });
            // The About box, once it is up.
            QTimer aboutUp;
            aboutUp.setInterval(20);
            QObject::connect(&aboutUp, &QTimer::timeout, [&] {
                QWidget* about = QApplication::activeModalWidget();
                if (!about || about->windowTitle() != QLatin1String("About Tunewright")) return;
                aboutUp.stop();
                firstBox(*about);
                about->close();
            });
            if (c.asker == Asker::About) aboutUp.start();
            open();
            SettleGuiTurns();
            finish();
            platform::ui::SetMessageBoxDriver(nullptr);
            selection->SimulatedMachine()->GetFaults().Clear();

            seen.push_back(name + ": window " + RectText(windowArea) + (keep.isEmpty() ? "" : ", kept in sight " + RectText(keep)) +
                           ", box frame " + RectText(placed.frame) +
                           (c.move == Move::None ? "" : (movedAway ? ", moved, then " : ", not moved, then ") + RectText(last.frame)));
            if (boxes == 0) {
                found.push_back(name + ": no box");
                return;
            }
            if (!placed.framed && c.asker != Asker::About) found.push_back(name + ": the box was not framed by the window manager");
            if (!screen.contains(placed.frame)) found.push_back(name + ": the box leaves the screen");
            if (keep.isEmpty()) {
                // Centred on the window, as near as the screen allows.
                QRect centred(QPoint(windowArea.left() + (windowArea.width() - placed.frame.width()) / 2,
                                     windowArea.top() + (windowArea.height() - placed.frame.height()) / 2),
                              placed.frame.size());
                centred.moveLeft(std::clamp(centred.left(), screen.left(), screen.right() + 1 - centred.width()));
                centred.moveTop(std::clamp(centred.top(), screen.top(), screen.bottom() + 1 - centred.height()));
                const QPoint off = placed.frame.topLeft() - centred.topLeft();
                if (std::abs(off.x()) > 1 || std::abs(off.y()) > 1)
                    found.push_back(name + ": the box is not centred on the window (" + RectText(placed.frame) + ", centred " +
                                    RectText(centred) + ")");
            } else if (placed.frame.intersects(keep) || !placed.frame.intersects(keep.adjusted(-kBeside, -kBeside, kBeside, kBeside))) {
                found.push_back(name + ": the box is not beside what it keeps in sight");
            }
            if (c.move == Move::None) return;
            if (!movedAway) found.push_back(name + ": the window manager did not move the box");
            const QRect expected = c.move == Move::WhileSettling ? placed.frame : placed.frame.translated(kManagersMove);
            if (last.frame != expected)
                found.push_back(name + ": after the window manager's move the box stands at " + RectText(last.frame) + ", not at " +
                                RectText(expected));
        });
    }
    for (const std::string& line : seen) std::cout << "box: " << line << "\n";
    EXPECT_EQ(seen.size(), std::size(kCases));
    EXPECT_EQ(Lines(found), "");
}

// --- the window moved by its background ---

#if TUNEWRIGHT_WITH_XTEST

// The point of area (window coordinates) nearest its centre where the
// window's own background takes the press: no control there, and inside the
// window's shape.
std::optional<QPoint> BackgroundPoint(const QWidget& window, const QRect& area)
{
    std::optional<QPoint> best;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QPoint at(x, y);
            if (window.childAt(at) || (!window.mask().isEmpty() && !window.mask().contains(at))) continue;
            if (!best || (at - area.center()).manhattanLength() < (*best - area.center()).manhattanLength()) best = at;
        }
    return best;
}

// The main window's background beside its controls: in the menu column below
// its entries, and on its top band beside its title.
struct MenuSpots {
    QPoint belowMenu, topBand;
};
std::optional<MenuSpots> BackgroundSpots(CTunewrightDlg& window)
{
    QRect menu;
    for (int id = IDC_MENU_SYSTEM_INFO; id <= IDC_MENU_LW_WISP; ++id)
        if (QWidget* entry = window.MenuButton(id); entry && entry->isVisible()) menu |= entry->geometry();
    if (menu.isEmpty()) return std::nullopt;
    const std::optional<QPoint> belowMenu =
        BackgroundPoint(window, QRect(menu.left(), menu.bottom() + 8, menu.width(), std::min(60, window.height() - menu.bottom() - 8)));
    const std::optional<QPoint> topBand = BackgroundPoint(window, QRect(menu.right(), 4, window.width() / 2 - menu.right(), 40));
    if (!belowMenu || !topBand) return std::nullopt;
    return MenuSpots{*belowMenu, *topBand};
}

// A drag with the button held on window from at by the pointer's way, in
// small steps, paced by what a hand would see rather than by the clock: once
// the pointer has gone the drag distance it moves on only when the program has
// started the move, and from then on each step waits (bounded) until the
// window has followed the pointer, at the pace the window manager and the X
// server keep on a loaded machine; the release comes once the window has
// caught up with the last step. The pointer's place at the release.
QPoint DragBy(XServer& x, QWidget& window, const QPoint& at, const QPoint& way, int steps)
{
    const auto* dialog = qobject_cast<const CBitmapDialog*>(&window);
    const std::optional<QRect> start = x.Area(window.winId());
    const int lag = QApplication::startDragDistance() + (way / steps).manhattanLength();
    QPoint pointer = at;
    // The window as far from where it stood as the pointer from the press, but
    // for the lag the move may keep.
    const auto followed = [&] {
        const std::optional<QRect> now = x.Area(window.winId());
        return now && start && (now->topLeft() - start->topLeft() - (pointer - at)).manhattanLength() <= lag;
    };
    x.Press();
    QTest::qWait(100);
    bool started = false;
    for (int step = 1; step <= steps; ++step) {
        pointer = at + way * step / steps;
        x.Point(pointer);
        QTest::qWait(15);
        if (started) {
            static_cast<void>(QTest::qWaitFor(followed, 3000));
        } else if ((pointer - at).manhattanLength() >= QApplication::startDragDistance()) {
            started = QTest::qWaitFor([dialog] { return dialog && dialog->MoveStarted(); }, 10000);
        }
    }
    static_cast<void>(QTest::qWaitFor(followed, 10000));  // judged by the caller
    QTest::qWait(100);
    x.Release();
    return pointer;
}

// Whether a window moved with a drag: by the pointer's way, lagging at most
// by the drag distance the move waits for (and one step of the pointer's).
bool MovedWith(const QPoint& moved, const QPoint& way, int steps)
{
    return (moved - way).manhattanLength() <= QApplication::startDragDistance() + (way / steps).manhattanLength();
}

enum class Hand { Tap, Click, Drag };
// Where the press lands: the main window's menu column below its entries, the
// main window's top band beside its title, the About box's background.
enum class Spot { BelowTheMenu, TopBand, AboutBox };

struct MoveCase {
    const char* what;
    Spot spot;
    Hand hand;
};

TEST(WindowOnADesktop, DISABLED_MovesByItsBackgroundOnlyWhileDragged)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs on the desktop that MovesByItsBackgroundOnlyWhileDraggedUnderAWindowManager starts";
    XServer x;
    ASSERT_TRUE(x.Connected());
    const MoveCase kCases[] = {
        {"a tap on the menu's empty area", Spot::BelowTheMenu, Hand::Tap},
        {"a tap on the top band", Spot::TopBand, Hand::Tap},
        {"a click (press, 0.2 s, release) on the menu's empty area", Spot::BelowTheMenu, Hand::Click},
        {"a drag on the menu's empty area", Spot::BelowTheMenu, Hand::Drag},
        {"a drag on the top band", Spot::TopBand, Hand::Drag},
        {"a tap on the About box's background", Spot::AboutBox, Hand::Tap},
        {"a drag on the About box's background", Spot::AboutBox, Hand::Drag},
    };
    // The drag: the pointer's way with the button held, in small steps.
    constexpr QPoint kDrag(150, 90);
    constexpr int kSteps = 30;
    // The pointer's way afterwards, with no button held.
    const QPoint kAway[] = {QPoint(200, 40), QPoint(260, 300)};

    std::vector<std::string> found, seen;
    TempFolder home(true);
    auto selection = app_test::Select("QB5136");
    ASSERT_NE(selection, nullptr);
    app_test::RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
        const std::optional<MenuSpots> spots = BackgroundSpots(window);
        ASSERT_TRUE(spots) << "no background below the menu's entries or on the top band";

        const QRect screen = window.screen()->availableGeometry();
        const auto onServer = [&](QWidget& w) { return Settled<std::optional<QRect>>([&] { return x.Area(w.winId()); }); };
        // A place on the screen outside the windows, for the click that ends a move.
        const auto outside = [&](const QRect& a, const QRect& b) {
            for (const QPoint corner : {screen.bottomRight() - QPoint(2, 2), screen.topLeft() + QPoint(2, 2),
                                        QPoint(screen.left() + 2, screen.bottom() - 2), QPoint(screen.right() - 2, screen.top() + 2)})
                if (!a.contains(corner) && !b.contains(corner)) return corner;
            return screen.bottomRight();
        };

        // The hand on a window moved by its background (at spot, in its
        // coordinates), then the pointer moved on with no button held.
        const auto play = [&](const MoveCase& c, QWidget& target, QPoint spot, QPoint startAt, const QRect& other) {
            x.MoveFrame(target.winId(), startAt);
            const std::optional<QRect> before = onServer(target);
            ASSERT_TRUE(before) << "the X server tells nothing of the window";
            x.Point(outside(*before, other));
            QTest::qWait(100);
            const QPoint at = before->topLeft() + spot;
            x.Point(at);
            QTest::qWait(100);
            QPoint pointer = at;
            if (c.hand == Hand::Tap) {
                x.Tap();
            } else if (c.hand == Hand::Drag) {
                pointer = DragBy(x, target, at, kDrag, kSteps);
            } else {
                x.Press();
                QTest::qWait(300);
                x.Release();
            }
            const std::optional<QRect> released = onServer(target);
            ASSERT_TRUE(released);
            for (const QPoint& away : kAway) {
                pointer = QPoint(std::clamp(pointer.x() + away.x(), screen.left(), screen.right()),
                                 std::clamp(pointer.y() + away.y(), screen.top(), screen.bottom()));
                x.Point(pointer);
                QTest::qWait(100);
            }
            const std::optional<QRect> after = onServer(target);
            ASSERT_TRUE(after);
            seen.push_back(std::string(c.what) + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + ": window " +
                           RectText(*before) + ", at the release " + RectText(*released) + ", after the pointer moved on " +
                           RectText(*after));
            if (c.hand == Hand::Drag) {
                // The window moves with the pointer (the move starts once the
                // pointer has gone the drag distance, and may lag by that much).
                const QPoint moved = released->topLeft() - before->topLeft();
                if (!MovedWith(moved, kDrag, kSteps))
                    found.push_back(std::string(c.what) + ": the window moved by " + std::to_string(moved.x()) + "," +
                                    std::to_string(moved.y()) + " with the pointer's 150,90");
            } else if (released->topLeft() != before->topLeft()) {
                found.push_back(std::string(c.what) + ": the window moved before the pointer did");
            }
            if (after->topLeft() != released->topLeft())
                found.push_back(std::string(c.what) + ": the window followed the pointer with no button held");
            // A move the window manager still holds ends at the next click, away from the windows.
            x.Point(outside(*after, other));
            QTest::qWait(100);
            x.Tap();
            QTest::qWait(200);
        };

        const QPoint windowStart = screen.topLeft() + QPoint(120, 100);
        for (const MoveCase& c : kCases) {
            SCOPED_TRACE(c.what);
            if (c.spot != Spot::AboutBox) {
                play(c, window, c.spot == Spot::BelowTheMenu ? spots->belowMenu : spots->topBand, windowStart, QRect());
                continue;
            }
            // The About box, once it is up, in front of the window.
            x.MoveFrame(window.winId(), windowStart);
            const std::optional<QRect> windowArea = onServer(window);
            ASSERT_TRUE(windowArea);
            bool played = false;
            QTimer aboutUp;
            aboutUp.setInterval(20);
            QObject::connect(&aboutUp, &QTimer::timeout, [&] {
                QWidget* about = QApplication::activeModalWidget();
                if (!about || about->windowTitle() != QLatin1String("About Tunewright") || !about->isVisible()) return;
                aboutUp.stop();
                played = true;
                if (const std::optional<QPoint> spot = BackgroundPoint(*about, about->rect()))
                    play(c, *about, *spot, windowStart + QPoint(200, 150), *windowArea);
                else
                    ADD_FAILURE() << "no background on the About box";
                about->close();
            });
            aboutUp.start();
            window.SendCommand(IDC_BN_ABOUT);
            EXPECT_TRUE(played) << "the About box did not come up";
        }
    });
    for (const std::string& line : seen) std::cout << "moved: " << line << "\n";
    EXPECT_EQ(seen.size(), std::size(kCases));
    EXPECT_EQ(Lines(found), "");
}

// The first drag of a run, with the main window where the window manager
// placed it (nothing moved it before): the window moves by the drag, by the
// window system's move and by hand (under a window manager that has no move
// to offer). Qt's record of where the window stands lags behind the X server
// in some runs only (by timing), so each case runs three times.
TEST(WindowOnADesktop, DISABLED_MovesByTheFirstDragWherePlaced)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs on the desktop that MovesByTheFirstDragWhereTheWindowManagerPlacedIt starts";
    XServer x;
    ASSERT_TRUE(x.Connected());
    constexpr QPoint kDrag(60, 40);
    constexpr int kSteps = 20;
    constexpr int kRounds = 3;
    const std::vector<std::uint32_t> supported = x.Supported();
    ASSERT_FALSE(supported.empty());
    std::vector<std::string> found, seen;
    for (const bool byHand : {false, true}) {
        // Qt hears of the window manager's new list through the root window.
        x.SetSupported(byHand ? x.SupportedWithoutTheMove() : supported);
        QTest::qWait(200);
        for (int round = 0; round < kRounds; ++round)
            for (const char* machine : {"QB5139", "QB5113", "QB5131"})
                for (const Spot spot : {Spot::TopBand, Spot::BelowTheMenu}) {
                    const std::string name = std::string(machine) + (spot == Spot::TopBand ? ", the top band" : ", the menu's empty area") +
                                             (byHand ? ", moved by hand" : ", the window system's move");
                    SCOPED_TRACE(name);
                    TempFolder home(true);
                    auto selection = app_test::Select(machine);
                    ASSERT_NE(selection, nullptr);
                    app_test::RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
                        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
                        const std::optional<MenuSpots> spots = BackgroundSpots(window);
                        ASSERT_TRUE(spots) << "no background below the menu's entries or on the top band";
                        const std::optional<QRect> before = Settled<std::optional<QRect>>([&] { return x.Area(window.winId()); });
                        ASSERT_TRUE(before) << "the X server tells nothing of the window";
                        const QPoint qtBefore = window.windowHandle()->geometry().topLeft();
                        const QPoint at = before->topLeft() + (spot == Spot::TopBand ? spots->topBand : spots->belowMenu);
                        x.Point(at);
                        QTest::qWait(100);
                        DragBy(x, window, at, kDrag, kSteps);
                        const std::optional<QRect> released = Settled<std::optional<QRect>>([&] { return x.Area(window.winId()); });
                        ASSERT_TRUE(released);
                        const QPoint moved = released->topLeft() - before->topLeft();
                        seen.push_back(name + ": window " + RectText(*before) + " (Qt's record: " + std::to_string(qtBefore.x()) + "," +
                                       std::to_string(qtBefore.y()) + "), pressed at " + std::to_string(at.x()) + "," +
                                       std::to_string(at.y()) + ", at the release " + RectText(*released));
                        if (!MovedWith(moved, kDrag, kSteps))
                            found.push_back(name + ": the window moved by " + std::to_string(moved.x()) + "," + std::to_string(moved.y()) +
                                            " with the pointer's 60,40");
                    });
                }
    }
    x.SetSupported(supported);
    for (const std::string& line : seen) std::cout << "first drag: " << line << "\n";
    EXPECT_EQ(seen.size(), 2u * kRounds * 6);
    EXPECT_EQ(Lines(found), "");
}

#endif

#endif

}  // namespace
