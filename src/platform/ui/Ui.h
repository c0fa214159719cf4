#pragma once

#include <QPointer>
#include <QRect>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QFileDialog;
class QMessageBox;
class QWidget;

// Message boxes, file dialogs and the desktop, behind one interface that tests
// script. Every call may come from any thread: the dialog itself is always shown
// on the GUI thread, and the calling thread waits for the answer.
namespace platform::ui {

// Button sets and answers, with the values the program's code compares against.
enum Buttons : unsigned { kOk = 0x0, kOkCancel = 0x1, kYesNoCancel = 0x3, kYesNo = 0x4 };
enum Icon : unsigned { kIconNone = 0x0, kIconError = 0x10, kIconQuestion = 0x20, kIconWarning = 0x30, kIconInfo = 0x40 };
enum Answer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

inline constexpr const char* kAppCaption = "Tunewright";

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filter;       // "Settings (*.oc)|*.oc||" as the pages give it
    std::string defaultExt;   // "oc"
    std::string fileName;     // proposed name; a wildcard one ("*.oc") proposes none
    std::string folder;       // initial folder (empty: the folder last used for this kind of file, else home)
};

// The dialog of one kind of settings file: its filter, extension and proposed name.
inline FileDialogRequest SettingsFileRequest(bool save, std::string filter, std::string defaultExt, std::string fileName)
{
    FileDialogRequest request;
    request.save = save;
    request.filter = std::move(filter);
    request.defaultExt = std::move(defaultExt);
    request.fileName = std::move(fileName);
    return request;
}

class Host {
public:
    virtual ~Host() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned buttonsAndIcon) = 0;
    // The full path the user chose, or nothing when cancelled.
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
    // Opens a web address or file with the desktop's handler.
    virtual void OpenUrl(const std::string& url) = 0;
};

// The host in force: the Qt widgets unless a test installed its own.
Host& CurrentHost();
Host* InstallHost(Host* host);
// The Qt widgets' host itself, whichever host is in force.
Host& WidgetsHost();

// The filter of a Qt file dialog from the pages' "description|patterns|...||":
// one "<description> (<patterns>)" entry a pair, the patterns space-separated.
// A description that already holds its patterns, in front ("*.led(LED Config
// File)") or at its end ("LED Config File (*.led)"), names them once:
// "LED Config File (*.led)".
std::string QtFileFilter(const std::string& filter);

// Where a file dialog of a kind of file (its extension) opens: the folder the
// user last chose a file of that kind in, while it is still a folder; else the
// user's home. Never the program's own data, state or cache folder, nor a
// folder inside them.
std::string FileDialogFolder(const std::string& kind);
// Remembers the folder of path as the last one used for kind.
void NoteFileDialogChoice(const std::string& kind, const std::string& path);
// Forgets every folder remembered (for tests).
void ForgetFileDialogFolders();

// For tests that drive the real file dialogs: while a driver is set, the
// widgets' host shows Qt's own dialog (never the desktop's) and calls the
// driver with it once it is up; the driver ends it (accept or reject).
void SetFileDialogDriver(std::function<void(QFileDialog&)> driver);
// The same for message boxes: the driver gets the box once it is up, placed
// where it shows, and ends it.
void SetMessageBoxDriver(std::function<void(QMessageBox&)> driver);

// A screen rectangle (the row a question asks about) that every message box
// shown on the GUI thread meanwhile keeps in sight; nests.
class KeepInSight {
public:
    explicit KeepInSight(const QRect& area);
    ~KeepInSight();
    KeepInSight(const KeepInSight&) = delete;
    KeepInSight& operator=(const KeepInSight&) = delete;
    // The rectangle in force (empty: none).
    static QRect Area();

private:
    QRect m_previous;
};

// The program's main window, for the life of the object: a message box that
// keeps nothing in sight stands centred on it (where the X server has it),
// whichever window is active, if any. GUI thread only; nests.
class MainWindowScope {
public:
    explicit MainWindowScope(QWidget* window);
    ~MainWindowScope();
    MainWindowScope(const MainWindowScope&) = delete;
    MainWindowScope& operator=(const MainWindowScope&) = delete;

private:
    QPointer<QWidget> m_previous;
};

// Where a window's own area stands on the screen: as the X server has it on
// an X desktop (Qt may not yet have heard where the window manager put the
// window or moved it), else as Qt has it. GUI thread only.
QPoint WindowOnScreen(const QWidget& window);

// Where a box of size box stands beside area without covering it: below it,
// else above, right or left of it, whichever fits within screen first (else
// below, as far as the screen allows); within screen.
QRect PlaceBeside(const QSize& box, const QRect& area, const QRect& screen);
// Where a box of size box stands centred on window: as near its centre as
// screen allows, within screen.
QRect PlaceCentred(const QSize& box, const QRect& window, const QRect& screen);
// Where a box whose whole frame has size frame stands centred on window as
// the X server has it, within the screen there (nothing: no screen). GUI
// thread only.
std::optional<QRect> CentredOn(const QSize& frame, const QWidget& window);

class ScopedHost {
public:
    explicit ScopedHost(Host& host) : m_previous(InstallHost(&host)) {}
    ~ScopedHost() { InstallHost(m_previous); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Host* m_previous;
};

// The program's calls. Caption kAppCaption unless one is given.
int MessageBox(const std::string& text, unsigned buttonsAndIcon = kOk, const std::string& caption = kAppCaption);
// A window the program opens over its main window, from before it opens until
// what it was opened for is done (its modal loop has returned): every message
// box and file dialog (whatever the host shows), the program's own dialogs
// (the about box). Nests.
class OpenWindowScope {
public:
    OpenWindowScope();
    ~OpenWindowScope();
    OpenWindowScope(const OpenWindowScope&) = delete;
    OpenWindowScope& operator=(const OpenWindowScope&) = delete;
};
// Whether a window the program opened over its main window is open: one in an
// OpenWindowScope, or any other visible window of its own. Before and after
// the main window (no MainWindowScope), any window of its own. GUI thread only.
bool WindowOpenOverMainWindow();
std::optional<std::string> FileDialog(const FileDialogRequest& request);
void OpenUrl(const std::string& url);
// Tells the user that the file they picked could not be read ("The file <path>
// can not be opened."): missing, not a regular file, too large for its kind, a
// read error, or not a file of its kind at all.
void ReportUnreadableFile(const std::string& path);
// Tells the user that a file could not be written where they chose: "<what>
// could not be saved to <path>." ("The settings", "The profile").
void ReportUnsavedFile(const std::string& path, const std::string& what = "The settings");

// Runs fn on the GUI thread and waits for it. While the GUI thread itself waits
// for workers (GuiWait), the wait gives up and returns false without running fn:
// otherwise the two would wait for each other for ever.
bool RunOnGuiThread(const std::function<void()>& fn);

// Marks the GUI thread as waiting for other threads (a join, the shut-down) for
// the life of the object; nests.
class GuiWait {
public:
    GuiWait();
    ~GuiWait();
    GuiWait(const GuiWait&) = delete;
    GuiWait& operator=(const GuiWait&) = delete;
    static bool Active();
};

// A host that answers from a script and records every request: for tests.
class ScriptedHost final : public Host {
public:
    struct Shown {
        std::string text;
        std::string caption;
        unsigned style = 0;
        bool onGuiThread = false;
    };
    void QueueAnswer(int answer);
    void QueueFile(std::optional<std::string> path);
    int MessageBox(const std::string& text, const std::string& caption, unsigned buttonsAndIcon) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    void OpenUrl(const std::string& url) override;

    std::vector<Shown> Messages() const;
    std::vector<FileDialogRequest> FileRequests() const;
    std::vector<std::string> Urls() const;
    // Called for every message box after it was recorded (e.g. to end an event loop).
    std::function<void(const Shown&)> onMessage;

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::deque<std::optional<std::string>> m_files;
    std::vector<Shown> m_messages;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_urls;
};

}  // namespace platform::ui
