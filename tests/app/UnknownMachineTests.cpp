/*
 * Checks how an unknown board class is reported: ReportUnknownMachine gets the error from a failed
 * machine selection and returns 2. The first test captures the message through a scripted host and
 * checks its caption, error style and text. The second test lets the toolkit show its real modal
 * box, then reads it and closes it from inside that box's event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "app/UnknownMachine.h"
#include "machine/MachineSelection.h"
#include "platform/ui/Ui.h"

namespace {

// Board classes that have a simulated machine today.
const char* const kSimulatedClasses[] = {"QB5109", "QB5110", "QB5111", "QB5112",
                                         "QB5113", "QB5114", "QB5116", "QB5136"};

// No simulated machine exists for QB9999, so the selection must return null and fill in error.
// Both tests pass this error on.
std::string UnknownMachineError()
{
    std::string error;
    EXPECT_EQ(machine::SelectMachine({"QB9999", ""}, error), nullptr);
    return error;
}

}  // namespace

TEST(UnknownMachine, ShownInAMessageBoxNamingTheSimulatedBoardClasses)
{
    const std::string error = UnknownMachineError();
    // The scripted host is installed for this scope, so the message is collected rather than
    // shown, and the test can read it afterwards.
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    EXPECT_EQ(ReportUnknownMachine(error), 2);

    const auto messages = host.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Tunewright");
    EXPECT_EQ(messages[0].style, static_cast<unsigned>(platform::ui::kIconError));
    EXPECT_NE(messages[0].text.find("\"QB9999\""), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("TUNEWRIGHT_MACHINE"), std::string::npos);
    for (const char* name : kSimulatedClasses) EXPECT_NE(messages[0].text.find(name), std::string::npos) << name;
}

// The box as the desktop shows it (the toolkit's own message box, drawn on the
// offscreen platform); saved as PNG when TUNEWRIGHT_PAGE_PICTURES names a folder.
TEST(UnknownMachine, TheToolkitBoxCarriesTheText)
{
    const std::string error = UnknownMachineError();
    QString shownText;
    QString shownTitle;
    // The zero-delay timer first fires inside the modal box's own event loop, so the box is the
    // active modal widget at that point. Calling accept() ends that loop, which lets
    // ReportUnknownMachine return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        if (const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES")) {
            // The box is sized before the grab so the picture holds the whole box.
            box->adjustSize();
            box->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("unknown-machine.png")), "PNG");
        }
        box->accept();
    });
    EXPECT_EQ(ReportUnknownMachine(error), 2);
    EXPECT_EQ(shownTitle, QStringLiteral("Tunewright"));
    EXPECT_EQ(shownText.toStdString(), error);
}
