#include "platform/ui/Ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMargins>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/process/Folders.h"
#include "platform/ui/GuiHandOver.h"

#if TUNEWRIGHT_WITH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace platform::ui {

namespace {

std::atomic<Host*> g_host{nullptr};
std::atomic<int> g_guiWaits{0};

bool OnGuiThread()
{
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::mutex g_driverMutex;
std::function<void(QFileDialog&)> g_fileDialogDriver;

std::function<void(QFileDialog&)> FileDialogDriver()
{
    std::lock_guard lock(g_driverMutex);
    return g_fileDialogDriver;
}

std::function<void(QMessageBox&)> g_messageBoxDriver;
QRect g_keepInSight;
// The program's main window (GUI thread only).
QPointer<QWidget> g_mainWindow;

std::function<void(QMessageBox&)> MessageBoxDriver()
{
    std::lock_guard lock(g_driverMutex);
    return g_messageBoxDriver;
}

#if TUNEWRIGHT_WITH_XCB
// Qt's own connection to the X server, on an X desktop.
xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

// Whether a pointer button is held down. A window manager that moves a window
// on a drag of its title bar has the pointer to itself meanwhile, so on X the
// server is asked: the program's own events do not tell it.
bool PointerButtonHeld(const QWidget& window)
{
#if TUNEWRIGHT_WITH_XCB
    if (xcb_connection_t* connection = XConnection()) {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(window.winId())),
                                    nullptr),
            &std::free);
        constexpr unsigned kButtons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3 |
                                      XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
        if (pointer) return (pointer->mask & kButtons) != 0;
    }
#else
    (void)window;
#endif
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

// place moved within screen, as far as it goes.
QRect KeptWithin(QRect place, const QRect& screen)
{
    place.moveLeft(std::max(screen.left(), std::min(place.left(), screen.right() + 1 - place.width())));
    place.moveTop(std::max(screen.top(), std::min(place.top(), screen.bottom() + 1 - place.height())));
    return place;
}

// The part of the screen at point that windows may take (empty: no screen).
QRect AvailableAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The margins of the frame the window manager last drew around a message box
// (none before one was seen framed, and none without a window manager). GUI
// thread only.
std::optional<QMargins> g_seenFrame;

// A message box that stands where the window is, with its whole frame (the
// window manager's title bar and borders as well as the box): beside the
// control it asks about (a row, the one-button switch) when there is one to
// keep in sight, else centred on the program's main window where the X server
// has it (Qt may not yet have heard where the window manager put the window,
// as at the first box of a run). The frame is known only once the window
// manager has framed the box after it is shown: until then the frame last seen
// stands in (else room for a title bar below the box), and once its own frame
// is known the box is placed again from it.
//
// A window manager may also move the box after the program placed it (its own
// placement of a new window landing late); such a move is undone. Only while
// the box settles, though, and never against the user: a move is undone only
// within kFollowForMs of the box's showing, once the box has stood still where
// the program did not ask for (so a move the program asked for and the window
// manager has not yet made is not taken for one), with no pointer button held
// (a drag of the title bar is the user's: from then on the box stays where the
// user puts it), and at most kMostPlacings times (a window manager that insists
// on its own place has it).
class PlacedMessageBox final : public QMessageBox {
public:
    PlacedMessageBox(QWidget* parent, const QRect& keep, QWidget* window)
        : QMessageBox(parent), m_keep(keep), m_window(window)
    {
        m_follow.setInterval(kFollowMs);
        connect(&m_follow, &QTimer::timeout, this, [this] { Follow(); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // Nothing to keep in sight and no window to stand on (a start-up box):
        // where Qt and the window manager put it.
        if (!Target(size())) return;
        const QMargins frame = KnownFrame();
        if (!frame.isNull()) {
            m_placedWith = frame;
        } else if (g_seenFrame) {
            m_placedWith = *g_seenFrame;
        } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // On an X desktop a window manager frames the box above its own
            // area (where none does, the box only stands a title bar lower).
            m_placedWith = TitleBar();
        }
        Place();
        m_shown.start();
        m_follow.start();
    }
    void hideEvent(QHideEvent* event) override
    {
        m_follow.stop();
        QMessageBox::hideEvent(event);
    }

private:
    // How often, and how long after it shows, the box looks for its frame and
    // for moves it did not ask for; how long such a move must have stood; how
    // often it is undone.
    static constexpr int kFollowMs = 10;
    static constexpr qint64 kFollowForMs = 3000;
    static constexpr qint64 kStillMs = 100;
    static constexpr int kMostPlacings = 3;
    static constexpr qint64 kFrameForMs = 15000;

    QMargins TitleBar() const { return {0, style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0}; }

    // The frame's margins as the window manager has drawn them (none yet).
    QMargins KnownFrame() const
    {
        const QRect frame = frameGeometry();
        const QRect inner = geometry();
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    }

    // Where a frame of size frame stands: beside what is kept in sight, else
    // centred on the main window; nothing when neither is there.
    std::optional<QRect> Target(const QSize& frame) const
    {
        if (!m_keep.isEmpty()) {
            const QRect screen = AvailableAt(m_keep.center());
            if (screen.isEmpty()) return std::nullopt;
            return PlaceBeside(frame, m_keep, screen);
        }
        if (!m_window || !m_window->isVisible()) return std::nullopt;
        return CentredOn(frame, *m_window);
    }

    // The box in the frame it was placed with (else room for a title bar,
    // with its own area at the top) where it stands.
    void Place()
    {
        const QMargins margins = m_placedWith.isNull() ? TitleBar() : m_placedWith;
        const std::optional<QRect> place = Target(size().grownBy(margins));
        if (!place) return;
        m_target = place->topLeft() + QPoint(m_placedWith.left(), m_placedWith.top());
        // move() takes the frame's corner where the frame is known, else the box's own.
        const QPoint known = geometry().topLeft() - pos();
        move(m_target - known);
        m_still.invalidate();
    }

    void Follow()
    {
        // Past its settling time the box still waits for its frame (a loaded
        // machine may take that long to frame the first box of a run), but
        // undoes no move any more.
        const bool settled = m_shown.elapsed() > kFollowForMs;
        if (settled && (m_framed || m_shown.elapsed() > kFrameForMs || PointerButtonHeld(*this))) {
            m_follow.stop();
            return;
        }
        // Once the window manager has framed the box (or framed it anew), the
        // box is placed again from its whole frame: only for a frame other
        // than the one it was placed in, once its own area and its frame agree.
        const QMargins frame = KnownFrame();
        const bool agreeing = !size().isEmpty() && frameGeometry().size() == size().grownBy(frame);
        if (!frame.isNull() && frame != m_placedWith && agreeing) {
            g_seenFrame = frame;
            m_placedWith = frame;
            m_framed = true;
            Place();
            return;
        }
        if (frame != m_placedWith || !agreeing) return;
        m_framed = !frame.isNull();
        if (settled) return;
        // Where the X server has the box, against where it was placed.
        const QPoint seen = WindowOnScreen(*this);
        if (seen == m_target) return;
        if (PointerButtonHeld(*this)) {
            m_follow.stop();
            return;
        }
        if (!m_still.isValid() || seen != m_seen) {
            m_seen = seen;
            m_still.start();
            return;
        }
        // Only once Qt too has heard of the move: until then a move back
        // would be one to where Qt believes the box stands, which it skips.
        if (m_still.elapsed() < kStillMs || geometry().topLeft() == m_target) return;
        if (++m_placings > kMostPlacings) {
            m_follow.stop();
            return;
        }
        Place();
    }

    QRect m_keep;
    QPointer<QWidget> m_window;
    QTimer m_follow;
    QElapsedTimer m_shown;
    QMargins m_placedWith;
    QPoint m_target;          // where the box's own area was placed
    QPoint m_seen;            // where the X server had it at the last look, away from there
    QElapsedTimer m_still;    // since when
    int m_placings = 0;       // moves undone
    bool m_framed = false;    // placed in the frame the window manager drew
};

// A proposed name with a wildcard ("*.oc") is a filter where the pages come
// from; here it would be taken as the file's name, so the dialog proposes none.
bool ProposesAName(const std::string& fileName)
{
    return !fileName.empty() && fileName.find('*') == std::string::npos;
}

class QtHost final : public Host {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override
    {
        QWidget* active = QApplication::activeWindow();
        PlacedMessageBox box(active, KeepInSight::Area(), g_mainWindow ? g_mainWindow.data() : active);
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text));
        switch (style & 0xF0) {
        case kIconError: box.setIcon(QMessageBox::Critical); break;
        case kIconQuestion: box.setIcon(QMessageBox::Question); break;
        case kIconWarning: box.setIcon(QMessageBox::Warning); break;
        case kIconInfo: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        switch (style & 0x0F) {
        case kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case kYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
        case kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        default: box.setStandardButtons(QMessageBox::Ok); break;
        }
        if (auto driver = MessageBoxDriver())
            QTimer::singleShot(0, &box, [&box, driver] { driver(box); });
        switch (box.exec()) {
        case QMessageBox::Ok: return kIdOk;
        case QMessageBox::Yes: return kIdYes;
        case QMessageBox::No: return kIdNo;
        default: return (style & 0x0F) == kYesNo ? kIdNo : (style & 0x0F) == kOk ? kIdOk : kIdCancel;
        }
    }

    std::optional<std::string> FileDialog(const FileDialogRequest& request) override
    {
        QString folder = QString::fromStdString(request.folder.empty() ? FileDialogFolder(request.defaultExt)
                                                                        : request.folder);
        const QString start = ProposesAName(request.fileName)
                                  ? QDir(folder).filePath(QString::fromStdString(request.fileName))
                                  : folder;
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title), start,
                           QString::fromStdString(QtFileFilter(request.filter)));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A name typed without one gets the kind's extension.
        if (!request.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
        if (auto driver = FileDialogDriver()) {
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            QTimer::singleShot(0, &dialog, [&dialog, driver] { driver(dialog); });
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return QDir::cleanPath(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath()).toStdString();
    }

    void OpenUrl(const std::string& url) override
    {
        QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
    }
};

template <typename Result>
Result OnGui(const std::function<Result()>& fn, Result whenShuttingDown)
{
    auto result = std::make_shared<Result>(whenShuttingDown);
    if (!RunOnGuiThread([&fn, result] { *result = fn(); })) return whenShuttingDown;
    return *result;
}

}  // namespace

Host& WidgetsHost()
{
    static QtHost qtHost;
    return qtHost;
}

Host& CurrentHost()
{
    Host* host = g_host.load();
    return host ? *host : WidgetsHost();
}

// "Text files|*.txt;*.text|All (*.*)|*.*||" -> "Text files (*.txt *.text);;All (*.*)".
std::string QtFileFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ').simplified();
        if (patterns.isEmpty()) {
            if (!description.isEmpty()) entries << description;
            continue;
        }
        const QString tail = '(' + patterns + ')';
        // "*.led(LED Config File)": the name in brackets after the patterns.
        QString name = description;
        for (const QString& written : {parts[i + 1].trimmed(), patterns}) {
            if (written.isEmpty() || !name.startsWith(written)) continue;
            name = name.mid(written.size()).trimmed();
            if (name.startsWith('(') && name.endsWith(')')) name = name.mid(1, name.size() - 2).trimmed();
            break;
        }
        if (name.endsWith(tail)) entries << name;
        else if (name.isEmpty()) entries << tail;
        else entries << name + ' ' + tail;
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

void SetFileDialogDriver(std::function<void(QFileDialog&)> driver)
{
    std::lock_guard lock(g_driverMutex);
    g_fileDialogDriver = std::move(driver);
}

void SetMessageBoxDriver(std::function<void(QMessageBox&)> driver)
{
    std::lock_guard lock(g_driverMutex);
    g_messageBoxDriver = std::move(driver);
}

KeepInSight::KeepInSight(const QRect& area)
{
    std::lock_guard lock(g_driverMutex);
    m_previous = std::exchange(g_keepInSight, area);
}

KeepInSight::~KeepInSight()
{
    std::lock_guard lock(g_driverMutex);
    g_keepInSight = m_previous;
}

QRect KeepInSight::Area()
{
    std::lock_guard lock(g_driverMutex);
    return g_keepInSight;
}

MainWindowScope::MainWindowScope(QWidget* window) : m_previous(std::exchange(g_mainWindow, window)) {}

MainWindowScope::~MainWindowScope() { g_mainWindow = m_previous; }

QPoint WindowOnScreen(const QWidget& window)
{
    const QPoint known = window.mapToGlobal(QPoint(0, 0));
#if TUNEWRIGHT_WITH_XCB
    xcb_connection_t* connection = XConnection();
    if (!connection || !window.windowHandle() || !window.isVisible()) return known;
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!geometry) return known;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr),
        &std::free);
    if (place) return {place->dst_x, place->dst_y};
#endif
    return known;
}

QRect PlaceBeside(const QSize& box, const QRect& area, const QRect& screen)
{
    constexpr int kGap = 8;
    auto within = [&screen](const QRect& place) { return KeptWithin(place, screen); };
    const int centreX = area.center().x() - box.width() / 2;
    const int centreY = area.center().y() - box.height() / 2;
    const QRect below(QPoint(centreX, area.bottom() + 1 + kGap), box);
    const QRect candidates[] = {
        below,
        QRect(QPoint(centreX, area.top() - kGap - box.height()), box),
        QRect(QPoint(area.right() + 1 + kGap, centreY), box),
        QRect(QPoint(area.left() - kGap - box.width(), centreY), box),
    };
    for (const QRect& candidate : candidates) {
        const QRect place = within(candidate);
        if (!place.intersects(area)) return place;
    }
    return within(below);
}

QRect PlaceCentred(const QSize& box, const QRect& window, const QRect& screen)
{
    const QPoint corner(window.left() + (window.width() - box.width()) / 2, window.top() + (window.height() - box.height()) / 2);
    return KeptWithin(QRect(corner, box), screen);
}

std::optional<QRect> CentredOn(const QSize& frame, const QWidget& window)
{
    const QRect area(WindowOnScreen(window), window.size());
    const QRect screen = AvailableAt(area.center());
    if (screen.isEmpty()) return std::nullopt;
    return PlaceCentred(frame, area, screen);
}

Host* InstallHost(Host* host)
{
    return g_host.exchange(host);
}

GuiWait::GuiWait() { ++g_guiWaits; }
GuiWait::~GuiWait() { --g_guiWaits; }
bool GuiWait::Active() { return g_guiWaits.load() > 0; }

bool RunOnGuiThread(const std::function<void()>& fn)
{
    if (OnGuiThread()) {
        fn();
        return true;
    }
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        bool started = false;
        bool finished = false;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    // fn stays valid while this thread waits; once it gives up, the queued call
    // sees abandoned and does nothing.
    const std::function<void()>* target = &fn;
    PostToGui(
        QCoreApplication::instance(),
        [call, target] {
            {
                std::lock_guard lock(call->mutex);
                if (call->abandoned) return;
                call->started = true;
            }
            // The caller is let go however fn ends (an exception goes on to the
            // event loop's handler, and the caller keeps its give-up answer).
            struct Finish {
                Call& call;
                ~Finish()
                {
                    std::lock_guard lock(call.mutex);
                    call.finished = true;
                    call.done.notify_all();
                }
            } finish{*call};
            (*target)();
        });
    std::unique_lock lock(call->mutex);
    while (!call->finished) {
        if (!call->started && GuiWait::Active()) {
            call->abandoned = true;
            return false;
        }
        call->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

// The windows open over the main window (OpenWindowScope): the user reads or
// chooses meanwhile, whether or not the host opens a window of Qt's.
std::atomic<int> g_windowsOpen{0};

}  // namespace

OpenWindowScope::OpenWindowScope() { ++g_windowsOpen; }

OpenWindowScope::~OpenWindowScope() { --g_windowsOpen; }

int MessageBox(const std::string& text, unsigned buttonsAndIcon, const std::string& caption)
{
    const int cancelled = (buttonsAndIcon & 0x0F) == kYesNo ? kIdNo : (buttonsAndIcon & 0x0F) == kOk ? kIdOk : kIdCancel;
    return OnGui<int>(
        [&] {
            const OpenWindowScope open;
            return CurrentHost().MessageBox(text, caption, buttonsAndIcon);
        },
        cancelled);
}

bool WindowOpenOverMainWindow()
{
    if (g_windowsOpen.load() > 0) return true;
    // Any other window of the program's that is up. Pop-ups (a
    // menu, a list opened from a field) and tool tips are parts of the window
    // they come from.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == g_mainWindow.data() || !widget->isVisible()) continue;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || widget->isModal()) return true;
    }
    return false;
}

namespace {

std::mutex g_foldersMutex;
std::map<std::string, std::string> g_lastFolders;  // by kind of file

// Whether folder is one of the program's own folders or lies inside one.
bool ProgramsOwn(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path seen = fs::weakly_canonical(folder, error);
    if (error) return true;
    for (const std::string& own : {process::UserDataFolder(), process::StateFolder(), process::CacheFolder()}) {
        if (own.empty()) continue;
        const fs::path ownPath = fs::weakly_canonical(own, error);
        if (error) continue;
        const auto [end, rest] = std::mismatch(ownPath.begin(), ownPath.end(), seen.begin(), seen.end());
        if (end == ownPath.end()) return true;
    }
    return false;
}

}  // namespace

std::string FileDialogFolder(const std::string& kind)
{
    std::string last;
    {
        std::lock_guard lock(g_foldersMutex);
        if (const auto it = g_lastFolders.find(kind); it != g_lastFolders.end()) last = it->second;
    }
    std::error_code error;
    if (!last.empty() && std::filesystem::is_directory(last, error) && !ProgramsOwn(last)) return last;
    const std::string home = process::UserHomeFolder();
    return home.empty() || ProgramsOwn(home) ? std::string("/") : home;
}

void NoteFileDialogChoice(const std::string& kind, const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) return;
    std::lock_guard lock(g_foldersMutex);
    g_lastFolders[kind] = folder;
}

void ForgetFileDialogFolders()
{
    std::lock_guard lock(g_foldersMutex);
    g_lastFolders.clear();
}

std::optional<std::string> FileDialog(const FileDialogRequest& request)
{
    FileDialogRequest shown = request;
    if (shown.folder.empty()) shown.folder = FileDialogFolder(shown.defaultExt);
    auto chosen = OnGui<std::optional<std::string>>(
        [&] {
            const OpenWindowScope open;
            return CurrentHost().FileDialog(shown);
        },
        std::nullopt);
    if (chosen) NoteFileDialogChoice(shown.defaultExt, *chosen);
    return chosen;
}

void OpenUrl(const std::string& url)
{
    RunOnGuiThread([&] { CurrentHost().OpenUrl(url); });
}

void ReportUnreadableFile(const std::string& path)
{
    MessageBox("The file " + path + " can not be opened.", kIconError);
}

void ReportUnsavedFile(const std::string& path, const std::string& what)
{
    MessageBox(what + " could not be saved to " + path + ".", kIconError);
}

// --- ScriptedHost ---

void ScriptedHost::QueueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void ScriptedHost::QueueFile(std::optional<std::string> path)
{
    std::lock_guard lock(m_mutex);
    m_files.push_back(std::move(path));
}

int ScriptedHost::MessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    Shown shown{text, caption, style, OnGuiThread()};
    int answer = kIdOk;
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(shown);
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        } else if ((style & 0x0F) == kYesNo || (style & 0x0F) == kYesNoCancel) {
            answer = kIdYes;
        }
    }
    if (onMessage) onMessage(shown);
    return answer;
}

std::optional<std::string> ScriptedHost::FileDialog(const FileDialogRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_fileRequests.push_back(request);
    if (m_files.empty()) return std::nullopt;
    auto path = m_files.front();
    m_files.pop_front();
    return path;
}

void ScriptedHost::OpenUrl(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    m_urls.push_back(url);
}

std::vector<ScriptedHost::Shown> ScriptedHost::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<FileDialogRequest> ScriptedHost::FileRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_fileRequests;
}

std::vector<std::string> ScriptedHost::Urls() const
{
    std::lock_guard lock(m_mutex);
    return m_urls;
}

}  // namespace platform::ui
