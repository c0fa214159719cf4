// The question's box on a real desktop: an X server of its own (Xvfb, on a
// free display, local connections only) with a window manager (openbox) that
// frames every box with a title bar and borders and puts the main window where
// it likes. There the program asks "Not recommended ..." about a row with its
// window where the window manager put it, then moved to the centre, to each
// screen edge and with the row at the screen's foot, and each box, its whole
// frame included, stands beside the row asked about, within the screen.
//
// The test itself runs on the offscreen platform like every other: it starts
// the X server and the window manager, runs the cases in a process of this
// program on that display (QT_QPA_PLATFORM=xcb), and ends all three.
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
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/BitmapSlider.h"
#include "frame/PageIds.h"
#include "frame/Workers.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "ProgramRun.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* kDesktopCases = "QuestionBoxOnADesktop.DISABLED_StandsBesideItsRowWhereverTheWindowStands";
constexpr const char* kAskedPrefix = "Not recommended ";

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

// Runs program to its end within ms; its standard output, or nothing.
std::optional<QString> Output(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                              int ms)
{
    OwnProcess process;
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    if (!process->waitForFinished(ms) || process->exitStatus() != QProcess::NormalExit) return std::nullopt;
    return QString::fromLocal8Bit(process->readAllStandardOutput());
}

TEST(QuestionBoxOnADesktop, StandsBesideItsRowUnderAWindowManager)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    const QString xprop = QStandardPaths::findExecutable("xprop");
    ASSERT_FALSE(xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty())
        << "Xvfb, openbox and xprop (packages xvfb, openbox, x11-utils) are needed; scripts/deps.sh installs them";
    TempFolder folder;

    // The X server picks a free display and names it on its standard output.
    OwnProcess server;
    server->start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24", "-noreset"});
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

    OwnProcess manager;
    manager->setProcessEnvironment(environment);
    manager->start(openbox, {"--sm-disable"});
    ASSERT_TRUE(manager->waitForStarted(10000));
    // The window manager runs once it has named itself on the root window.
    bool managing = false;
    waited.restart();
    while (!managing && waited.elapsed() < 30000 && manager->state() == QProcess::Running) {
        const auto check = Output(xprop, {"-root", "_NET_SUPPORTING_WM_CHECK"}, environment, 10000);
        managing = check && check->contains("window id");
        if (!managing) QTest::qWait(100);
    }
    ASSERT_TRUE(managing) << "openbox did not start: " << manager->readAllStandardError().toStdString();

    // The cases, in this program on the desktop. What the desktop's own D-Bus
    // library keeps to the end is no leak of the program's.
    folder.Write("leaks.supp", "leak:libdbus-1.so\n");
    const QString leaks = environment.value("LSAN_OPTIONS");
    environment.insert("LSAN_OPTIONS", (leaks.isEmpty() ? "" : leaks + ":") + "suppressions=" +
                                           QString::fromStdString(folder.File("leaks.supp")));
    // On X, a library of the desktop (not our code) forks and starts a thread
    // in the child before that runs anything else; ThreadSanitizer (the tsan
    // preset) would end the process there instead of reporting a race.
    const QString threads = environment.value("TSAN_OPTIONS");
    if (!threads.isEmpty()) environment.insert("TSAN_OPTIONS", threads + " die_after_fork=0");
    OwnProcess cases;
    environment.insert("QT_QPA_PLATFORM", "xcb");
    cases->setProcessEnvironment(environment);
    cases->setProcessChannelMode(QProcess::MergedChannels);
    cases->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + kDesktopCases});
    ASSERT_TRUE(cases->waitForStarted(10000));
    const bool ended = cases->waitForFinished(480000);
    const std::string output = cases->readAll().toStdString();
    std::cout << output;
    ASSERT_TRUE(ended) << "the cases did not end within 8 minutes";
    EXPECT_EQ(cases->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cases->exitCode(), 0);
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the cases did not pass";
    EXPECT_EQ(manager->state(), QProcess::Running) << "openbox ended before the cases did";
}

// --- the cases, on the desktop ---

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

// What the X server says of a window: xwininfo's line "<name>: <number>".
std::optional<int> WindowFigure(const QString& info, const QString& name)
{
    const auto match = QRegularExpression(QRegularExpression::escape(name) + ":\\s+(-?\\d+)").match(info);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

// Where the X server has a window's own area on the screen.
std::optional<QRect> ServerArea(WId window)
{
    const auto info = Output("xwininfo", {"-id", QString::number(window)}, QProcessEnvironment::systemEnvironment(), 10000);
    if (!info) return std::nullopt;
    const auto x = WindowFigure(*info, "Absolute upper-left X");
    const auto y = WindowFigure(*info, "Absolute upper-left Y");
    const auto width = WindowFigure(*info, "Width");
    const auto height = WindowFigure(*info, "Height");
    if (!x || !y || !width || !height) return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

// The frame the window manager drew around a window, as it tells it
// (_NET_FRAME_EXTENTS: left, right, top, bottom); nothing when unframed.
std::optional<QMargins> ServerFrame(WId window)
{
    const auto info = Output("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"},
                             QProcessEnvironment::systemEnvironment(), 10000);
    if (!info) return std::nullopt;
    const auto match = QRegularExpression("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)").match(*info);
    if (!match.hasMatch()) return std::nullopt;
    const QMargins frame(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                         match.captured(4).toInt());
    if (frame.isNull()) return std::nullopt;
    return frame;
}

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

TEST(QuestionBoxOnADesktop, DISABLED_StandsBesideItsRowWhereverTheWindowStands)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs on the desktop that StandsBesideItsRowUnderAWindowManager starts";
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
                window.SendCommand(IDC_MENU_OC_BASIC);
                SettleGuiTurns();
                auto* oc = window.ActivePage() ? qobject_cast<CTierdeckPage*>(window.ActivePage()->GetPage()) : nullptr;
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
            // Its option outside the recommended window nearest to the top.
            std::optional<int> outside;
            {
                frame::HardwareTurn turn(10000);
                for (int index = slider->GetRangeMax(); index >= slider->GetRangeMin() && !outside; --index)
                    if (g_pBoard->IsNotRecommended(index, asked->kind)) outside = index;
            }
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
                const std::optional<QRect> onServer = ServerArea(window.winId());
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
                    // Once the box stands still: where the X server has it, in
                    // the frame the window manager drew around it.
                    std::optional<QMargins> frame;
                    QElapsedTimer framing;
                    framing.start();
                    while (!(frame = ServerFrame(box.winId())) && framing.elapsed() < 10000) QTest::qWait(50);
                    const std::optional<QRect> area =
                        Settled<std::optional<QRect>>([&] { return ServerArea(box.winId()); });
                    placement.framed = frame.has_value();
                    placement.box = area ? area->marginsAdded(frame.value_or(QMargins())) : box.frameGeometry();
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
    auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
    };
    for (const Placement& p : placements)
        std::cout << "placed: " << p.where << " at " << text(p.window)
                  << (p.qtWindow == p.window.topLeft() ? "" : " (Qt: " + std::to_string(p.qtWindow.x()) + "," + std::to_string(p.qtWindow.y()) + ")")
                  << "; row " << text(p.row) << "; box frame "
                  << text(p.box) << (p.framed ? "" : " (not framed)") << "\n";
    EXPECT_EQ(placements.size(), std::size(kCases) * 7);
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const std::string& slip : found) all += slip + "\n";
        return all;
    }();
}

}  // namespace
