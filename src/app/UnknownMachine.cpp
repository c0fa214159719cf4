/*
 * Writes the text to standard error and to an error message box, then returns exit code 2.
 */
#include "app/UnknownMachine.h"

#include <iostream>

#include "platform/ui/Ui.h"

int ReportUnknownMachine(const std::string& text)
{
    std::cerr << "tunewright: " << text << '\n';
    platform::ui::MessageBox(text, platform::ui::kIconError);
    return 2;
}
