#pragma once

#include <vector>

class TStackedPage;
class QWidget;

// The page classes the main window's factory builds, by dialog id, and the
// stop operations of the pages that run workers, in the order the exit button
// calls them. A page class joins by filling its row in PageFactory.cpp.
struct PageClass {
    unsigned id;
    const char* className;
    TStackedPage* (*create)(QWidget* parent);  // nullptr: not part of this build yet
};

struct StopOperation {
    const char* name;
    void (*stop)();  // nullptr: its page class is not part of this build yet
};

const std::vector<PageClass>& PageClasses();
// Exit order: LED, MOSFET, power saving, CPU, over-clocking, monitor.
const std::vector<StopOperation>& ExitStopOperations();

// A new page object for id, or nullptr (unknown id, or its class not built yet).
TStackedPage* CreatePageObject(unsigned id, QWidget* parent);
