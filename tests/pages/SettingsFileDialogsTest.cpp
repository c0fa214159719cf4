// Every page's Save and Load of its settings file, through Qt's own file
// dialog (offscreen, not the desktop's), on each page's board on its simulated
// machine: a name typed without extension is saved with the kind's extension,
// Load lists that file, and neither dialog proposes a wildcard for a name. The
// dialogs open in the folder last used for their kind of file, else the
// user's home, never in the program's own folders, and name their filter
// once. A Save that cannot land says so with its path and leaves no file.
// With TUNEWRIGHT_PAGE_PICTURES naming a folder, the LED page's Load dialog is
// saved there as PNG.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/info/InfoFixture.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/power/LWDlg.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "support/PagePicture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

using info_test::PageMachine;

template <class Page>
TStackedPage* OpenPage(PageMachine& m)
{
    Page* page = m.Show<Page>();
    // The power-saving page takes a file once its controls know the board's ranges.
    if (auto* lw = dynamic_cast<CLWDlg*>(page)) {
        EXPECT_TRUE(QTest::qWaitFor([lw] { return lw->ControlsReady(); }, 10000));
    }
    return page;
}

struct PageCase {
    const char* page;
    const char* boardClass;
    TStackedPage* (*open)(PageMachine&);
    int save;
    int load;
    const char* extension;
    const char* failedSave;  // the message's subject
    const char* picture;     // the Load dialog's picture, if one is kept
    const char* filter;      // as the dialog lists it
};

const PageCase kPages[] = {
    {"over-clocking", "QB5136", &OpenPage<CTierdeckDlg>, 1021, 1022, "oc", "The settings", nullptr,
     "OverClock Config File (*.oc)"},
    {"over-clocking AMD", "QB5122", &OpenPage<CTierdeckAMDDlg>, 1021, 1022, "oc", "The settings", nullptr,
     "OverClock Config File (*.oc)"},
    {"power-saving", "QB5136", &OpenPage<CLWDlg>, 1021, 1022, "lw", "The settings", nullptr, "Leafwatt Config File (*.lw)"},
    {"LED", "QB5134", &OpenPage<CMainBoardLEDDlg>, 1026, 3000, "led", "The settings", "led-page-load-dialog.png",
     "LED Config File (*.led)"},
    {"memory timing", "QB5136", &OpenPage<CDDRTimmingDlg>, 1021, 1022, "timing", "The settings", nullptr,
     "Memory Timing Config File (*.timing)"},
    {"memory timing AMD", "QB5122", &OpenPage<CDDRTimmingAMDDlg>, 1021, 1022, "timing", "The settings", nullptr,
     "Memory Timing Config File (*.timing)"},
    {"one-button settings", "QB5117", &OpenPage<COCWispEnable>, 1021, 1022, "ocwisp", "The settings", nullptr,
     "OCWisp Config File (*.ocwisp)"},
    {"BIOS profile", "QB5136", &OpenPage<COCProfileDlg>, 1021, 1022, "ocprofile", "The profile", nullptr,
     "OverClock Profile File (*.ocprofile)"},
};

// Message boxes from the script, file dialogs from Qt's widgets.
class RealFileDialogs final : public platform::ui::Host {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override
    {
        return script.MessageBox(text, caption, style);
    }
    std::optional<std::string> FileDialog(const platform::ui::FileDialogRequest& request) override
    {
        return platform::ui::WidgetsHost().FileDialog(request);
    }
    void OpenUrl(const std::string& url) override { script.OpenUrl(url); }

    platform::ui::ScriptedHost script;
};

// What a dialog showed when it was up.
struct Seen {
    bool shown = false;
    bool save = false;
    std::string folder;
    std::vector<std::string> filters;
    std::string name;                // the name field
    std::vector<std::string> listed;  // the files its list shows
};

class DialogDriver {
public:
    explicit DialogDriver(std::function<void(QFileDialog&, Seen&)> act)
    {
        platform::ui::SetFileDialogDriver([this, act](QFileDialog& dialog) {
            Seen seen;
            seen.shown = true;
            seen.save = dialog.acceptMode() == QFileDialog::AcceptSave;
            seen.folder = dialog.directory().absolutePath().toStdString();
            for (const QString& filter : dialog.nameFilters()) seen.filters.push_back(filter.toStdString());
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                seen.name = name->text().toStdString();
            act(dialog, seen);
            this->seen.push_back(seen);
        });
    }
    ~DialogDriver() { platform::ui::SetFileDialogDriver({}); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    std::vector<Seen> seen;
};

// The names the dialog's list shows in its folder.
std::vector<std::string> Listed(QFileDialog& dialog)
{
    std::vector<std::string> names;
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return names;
    const QAbstractItemModel& model = *view->model();
    for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model.index(row, 0, view->rootIndex());
        if (model.flags(index) & Qt::ItemIsEnabled) names.push_back(index.data().toString().toStdString());
    }
    return names;
}

bool Lists(QFileDialog& dialog, const std::string& name)
{
    const auto names = Listed(dialog);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A fresh program data folder and user home, and no folder remembered yet.
struct UserFolders {
    UserFolders() { platform::ui::ForgetFileDialogFolders(); }
    TempFolder data{true};
    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.Path().c_str()};
};

TEST(SettingsFileDialogs, LoadListsWhatSaveWroteAndNoDialogProposesAWildcard)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(std::string(c.page) + " page on " + c.boardClass);
        UserFolders folders;
        const TempFolder& home = folders.home;
        RealFileDialogs dialogs;
        platform::ui::ScopedHost scope(dialogs);
        auto m = PageMachine::Profile(c.boardClass);
        TStackedPage* page = c.open(*m);
        const std::string saved = std::string("mine.") + c.extension;
        {
            // Save: type a name without extension, and save.
            DialogDriver driver([](QFileDialog& dialog, Seen&) {
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("mine"));
                static_cast<QDialog&>(dialog).accept();  // as OK does
            });
            page->SendCommand(c.save);
            ASSERT_EQ(driver.seen.size(), 1u);
            EXPECT_TRUE(driver.seen[0].save);
            EXPECT_EQ(driver.seen[0].folder, std::filesystem::path(home.Path()).string());
            EXPECT_EQ(driver.seen[0].filters, std::vector<std::string>{c.filter});
            EXPECT_EQ(driver.seen[0].name.find_first_of("*?"), std::string::npos) << driver.seen[0].name;
            EXPECT_TRUE(home.Exists(saved));
        }
        {
            // Load: the file saved is in the list; then Cancel.
            DialogDriver driver([&](QFileDialog& dialog, Seen& seen) {
                dialog.resize(640, 420);
                (void)QTest::qWaitFor([&] { return Lists(dialog, saved); }, 3000);
                seen.listed = Listed(dialog);
                if (c.picture) SavePagePicture(dialog.grab().toImage(), QString::fromLatin1(c.picture));
                dialog.reject();
            });
            page->SendCommand(c.load);
            ASSERT_EQ(driver.seen.size(), 1u);
            const Seen& load = driver.seen[0];
            EXPECT_FALSE(load.save);
            EXPECT_EQ(load.folder, std::filesystem::path(home.Path()).string());
            EXPECT_EQ(load.filters, std::vector<std::string>{c.filter});
            EXPECT_EQ(load.name.find_first_of("*?"), std::string::npos) << load.name;
            EXPECT_NE(std::find(load.listed.begin(), load.listed.end(), saved), load.listed.end())
                << "listed: " << ::testing::PrintToString(load.listed);
        }
        EXPECT_EQ(dialogs.script.Messages().size(), 0u);
    }
}

TEST(SettingsFileDialogs, OpenInTheFolderLastUsedForTheirKindElseHomeAndNeverInTheProgramsOwn)
{
    namespace fs = std::filesystem;
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(std::string(c.page) + " page on " + c.boardClass);
        UserFolders folders;
        const TempFolder& data = folders.data;
        const TempFolder& home = folders.home;
        platform::ui::ScriptedHost dialogs;
        platform::ui::ScopedHost scope(dialogs);
        auto m = PageMachine::Profile(c.boardClass);
        TStackedPage* page = c.open(*m);
        const std::string mine = home.File("mine");
        fs::create_directory(mine);
        const std::string file = mine + "/a." + c.extension;
        auto startFolders = [&] {
            std::vector<std::string> seen;
            for (const auto& request : dialogs.FileRequests()) seen.push_back(request.folder);
            return seen;
        };

        // First the home; then where the file of this kind was saved.
        dialogs.QueueFile(file);
        page->SendCommand(c.save);
        ASSERT_TRUE(fs::exists(file));
        dialogs.QueueFile(std::nullopt);
        page->SendCommand(c.load);
        // Another kind of file still starts at home.
        EXPECT_EQ(platform::ui::FileDialogFolder("other"), home.Path());
        // A file picked in the program's own folder is not where the next dialog opens.
        dialogs.QueueFile(data.File(std::string("program.") + c.extension));
        page->SendCommand(c.save);
        dialogs.QueueFile(std::nullopt);
        page->SendCommand(c.load);
        // Nor a folder that has gone meanwhile.
        dialogs.QueueFile(file);
        page->SendCommand(c.save);
        fs::remove_all(mine);
        dialogs.QueueFile(std::nullopt);
        page->SendCommand(c.load);
        EXPECT_EQ(startFolders(), (std::vector<std::string>{home.Path(), mine, mine, home.Path(), home.Path(), home.Path()}));
    }
}

TEST(SettingsFileDialogs, ASaveThatCannotLandSaysSoWithItsPathAndLeavesNoFile)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(std::string(c.page) + " page on " + c.boardClass);
        TempFolder home(true);
        platform::ui::ScriptedHost dialogs;
        platform::ui::ScopedHost scope(dialogs);
        auto m = PageMachine::Profile(c.boardClass);
        TStackedPage* page = c.open(*m);
        const std::string path = home.File("missing") + "/mine." + c.extension;
        dialogs.QueueFile(path);
        page->SendCommand(c.save);
        const auto shown = dialogs.Messages();
        std::vector<std::string> texts;
        for (const auto& message : shown) texts.push_back(message.text);
        EXPECT_EQ(texts, std::vector<std::string>{std::string(c.failedSave) + " could not be saved to " + path + "."});
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].style & 0xF0, unsigned{platform::ui::kIconError});
        }
        EXPECT_FALSE(home.Exists("missing"));
    }
}

}  // namespace
