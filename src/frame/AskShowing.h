#pragma once

#include <QRect>

#include <functional>
#include <initializer_list>
#include <string>

#include "frame/BitmapSlider.h"
#include "frame/Statics.h"

class QLabel;
class QObject;
class QWidget;

namespace frame {

// While a question about a row is open, every row shows what Apply (or the
// load that asks) will write: nothing a worker brings back replaces a row
// meanwhile. Live readings are dropped (the next one follows); what a write
// brought back waits for the answer. GUI thread only.

// Whether a question about a row is open.
bool QuestionOpen();
// Runs show now, or once the last open question has been answered (nothing
// for a context that has gone by then).
void AfterQuestions(QObject* context, std::function<void()> show);
// From a worker: show runs on the GUI thread for context, after any open question.
void PostAfterQuestions(QObject* context, std::function<void()> show);

// A row or setting by the name the page the user is on shows for it: its
// caption's text (the whole text, where the caption draws it elided). Every
// question and box that names a row takes the name from here.
std::string ShownName(const QLabel& caption);
// The question about a row's value outside the board's recommended window,
// naming the row as its caption shows it.
std::string NotRecommendedQuestion(const QLabel& caption);

// The screen rectangle that a row's visible controls cover.
QRect RowArea(std::initializer_list<const QWidget*> controls);

// Asks a question about a row's value while the row shows that value: its
// slider at position and its label as show draws it for the slider's position.
// The question's box stands beside the row's area, not over it. When ask says
// no, the row at once shows again what it showed before (value and colour);
// given held (a question of Apply's, whose Cancel drops the row's change), it
// shows instead the position the board holds, as show draws it. ask's answer
// is returned.
bool AskShowing(CBitmapSlider& slider, CLabel& label, int position, const std::function<void()>& show,
                const std::function<bool()>& ask, const QRect& rowArea, const std::function<int()>& held = {});

}  // namespace frame
