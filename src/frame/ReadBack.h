#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frame/Statics.h"

class QObject;

namespace frame {

// What a page shows of the board after its writes comes from a reading, and a
// reading is drawn only when it was read: where it failed (the driver lost, a
// chip silent) the page keeps what it showed. What a write action tells (the
// settings not written, not kept) is told whatever became of the reading, also
// once the driver is lost. Every page that writes goes through these.

// Tells whether every chip read the calling thread made while it lives was
// carried out and the driver is still there: its readings are readings of the
// board. (A reading is checked apart from the writes before it.)
class ReadCheck {
public:
    ReadCheck();
    bool Read() const;

private:
    std::uint64_t m_failedBefore;
};

// What a page's controls show: slider places, texts, pictures, switch states,
// enabled and hidden controls; put back as they were.
class ShownControls {
public:
    explicit ShownControls(QWidget& page);
    void PutBack() const;

private:
    struct Shown {
        QPointer<QWidget> control;
        bool disabled = false;
        bool hidden = false;
        int min = 0, max = 0, pos = 0;   // a slider
        bool checkable = false, checked = false;
        bool hasText = false;
        QString text;
        COLORREF color = 0;              // a skinned label's text colour
        bool hasPixmap = false;
        QPixmap pixmap;
    };
    std::vector<Shown> m_shown;
};

// Reads the board and draws what it read on page, in the calling thread's
// hardware turn (the GUI thread's): when a reading failed, every control of
// the page shows again what it showed before. True when drawn.
bool ReadAndShow(QWidget& page, const std::function<void()>& readAndShow);

// A page's write action whose outcome has not been told yet: the click takes
// a hold and keeps it with everything that carries the writes on (the worker,
// the GUI turn waiting in line, the outcome posted to the page). While any is
// held the loss of the driver is not told yet: its box, whose OK ends the run,
// comes after the box that names what was not written.
using WriteOutcomeHold = std::shared_ptr<const void>;
WriteOutcomeHold HoldWriteOutcome();
bool WriteOutcomeAwaited();

// From a worker (or a GUI turn): the outcome of a page's write action, run on
// the GUI thread for page after any open question. Unlike a reading it reaches
// the page after the driver's loss as well, so that the settings not written
// are named; what it draws of the board it draws only from readings that were
// read (ReadCheck in the thread that read them). The hold goes with it.
void PostWriteOutcome(QObject* page, WriteOutcomeHold hold, std::function<void()> outcome);

}  // namespace frame
