// The pages' file filters as Qt's file dialog takes them: Qt reads the
// patterns from the parentheses that end an entry, so every entry must end
// with its own patterns, and names them once.
#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

TEST(FileDialogFilter, EveryEntryEndsWithItsPatterns)
{
    struct Case {
        const char* pages;
        const char* qt;
    };
    const Case cases[] = {
        {"*.led(LED Config File)|*.led||", "LED Config File (*.led)"},
        {"*.timing(Memory Timing Config File)|*.timing||", "Memory Timing Config File (*.timing)"},
        {"*.txt;*.text(Texts)|*.txt;*.text||", "Texts (*.txt *.text)"},
        {"*.lw|*.lw||", "(*.lw)"},
        {"OverClock Config File (*.oc)|*.oc||", "OverClock Config File (*.oc)"},
        {"Pictures|*.png;*.bmp|All (*.*)|*.*||", "Pictures (*.png *.bmp);;All (*.*)"},
        {"|*.lw||", "(*.lw)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ui::QtFileFilter(c.pages), c.qt) << c.pages;
}
