// The entry of the Qt test programs: one QApplication on the offscreen
// platform for every test, and the hardware code's waits hurried.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/HurriedClock.h"

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives as long as the process: a worker's last wait may come after main.
    static HurriedClock clock;
    platform::InstallClock(&clock);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
