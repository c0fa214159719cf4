#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include "app/WaitCursorHooks.h"
#include "boards/intel_pwm/DigitalPwmBoard.h"
#include "hw/WaitCursorHook.h"

// The hardware code's wait cursor is the application's own, nested as the
// searches nest, and gone when the last one ends.
TEST(WaitCursorHooks, TheHardwareSearchesShowTheApplicationsWaitCursor)
{
    InstallWaitCursorHooks();
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        hw::ScopedWaitCursor search;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            hw::ScopedWaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr) << "the outer search still runs";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    hw::SetWaitCursorHook({});
    intel_pwm::DigitalPwmBoard::SetWaitCursor({});
}
