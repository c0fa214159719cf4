/*
 * Lets a row's slider and label show a candidate value while a question about it is open, then
 * restores or settles the row. Results that arrive meanwhile are held back. A count of open
 * questions, raised by OpenQuestion for the span of each ask, decides whether AfterQuestions runs
 * a callback at once or queues it. AskShowing empties the queue after each answer.
 */
#include "frame/AskShowing.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Ui.h"

namespace frame {

namespace {

// Questions may nest; the queue is emptied only when this count is back to 0.
int g_openQuestions = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> g_waiting;

// One open question: the rows wait for its answer, and its box keeps the row in sight.
class OpenQuestion {
public:
    // Constructor and destructor keep the count paired, even when ask throws.
    explicit OpenQuestion(const QRect& rowArea) : m_keep(rowArea) { ++g_openQuestions; }
    ~OpenQuestion() { --g_openQuestions; }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;

private:
    platform::ui::KeepInSight m_keep;
};

// Once no question is open: what waited, in the order it came back.
void ShowWhatWaited()
{
    if (g_openQuestions > 0) return;
    // The queue is emptied before any callback runs, so a callback that queues again lands in a
    // fresh list.
    auto waiting = std::exchange(g_waiting, {});
    for (auto& [context, show] : waiting)
        if (context) show();
}

}  // namespace

bool QuestionOpen() { return g_openQuestions > 0; }

void AfterQuestions(QObject* context, std::function<void()> show)
{
    if (!QuestionOpen()) {
        show();
        return;
    }
    g_waiting.emplace_back(context, std::move(show));
}

void PostAfterQuestions(QObject* context, std::function<void()> show)
{
    // QuestionOpen is checked only when the lambda runs on the GUI thread.
    platform::ui::PostToGui(context, [context, show = std::move(show)] { AfterQuestions(context, show); });
}

std::string ShownName(const QLabel& caption)
{
    return caption.text().trimmed().toStdString();
}

std::string NotRecommendedQuestion(const QLabel& caption)
{
    return "Not recommended " + ShownName(caption) + ".\nApply the setting?";
}

QRect RowArea(std::initializer_list<const QWidget*> controls)
{
    QRect area;
    const QWidget* window = nullptr;
    for (const QWidget* control : controls)
        if (control && control->isVisible()) {
            // Hidden controls add nothing; with none visible the area stays empty and is not
            // translated.
            area |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
            window = control->window();
        }
    // Where the window really stands, wherever the window manager put it.
    if (window) area.translate(platform::ui::WindowOnScreen(*window) - window->mapToGlobal(QPoint(0, 0)));
    return area;
}

bool AskShowing(CBitmapSlider& slider, CLabel& label, int position, const std::function<void()>& show,
                const std::function<bool()>& ask, const QRect& rowArea, const std::function<int()>& held)
{
    const int shownPos = slider.GetPos();
    const QString shownText = label.text();
    const COLORREF shownColor = label.TextColor();
    slider.SetPos(position);
    show();
    bool ok = false;
    {
        // Closing this scope ends the question before ShowWhatWaited, so the count has already
        // dropped when the queue is checked.
        const OpenQuestion open(rowArea);
        ok = ask();
    }
    // A refusal with held redraws the board's position through show; a refusal without it restores
    // the saved position, colour and text directly.
    if (!ok && held) {
        slider.SetPos(held());
        show();
    } else if (!ok) {
        slider.SetPos(shownPos);
        label.SetTextColor(shownColor);
        label.SetText(shownText);
    }
    ShowWhatWaited();
    return ok;
}

}  // namespace frame
