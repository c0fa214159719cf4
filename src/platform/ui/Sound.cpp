#include "platform/ui/Sound.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

#include "platform/Installed.h"
#include "platform/process/Folders.h"
#include "platform/ui/GuiHandOver.h"

namespace platform::ui {

namespace {

// Qt Multimedia's effect player lives on the GUI thread; the backend is
// loaded on the first alarm only. Requests from other threads are queued to
// the GUI thread; a release drops the ones still waiting.
//
// The effect never outlives the application object: Qt keeps the decoded
// sound in a process-wide cache whose exit handler stops the cache's loader
// thread while holding the cache's lock, and a loader still busy with our
// sound then waits for that lock for ever. So the effect goes on the GUI
// thread first, once its sound has loaded: an effect deleted while loading
// keeps its hold on the cached sound, one deleted after lets go of it, which
// waits (without that lock) for the loader thread to end. The exit handler
// then finds the loader ended.
class QtSoundPlayer final : public SoundPlayer {
public:
    static constexpr int kLoadWaitMs = 3000;

    void PlayLoop(const std::string& name) override
    {
        OnGuiThread([this, name] {
            const QUrl source = QUrl::fromLocalFile(QString::fromStdString(process::ResolveDataPath(name)));
            if (!m_effect) {
                m_effect = std::make_unique<QSoundEffect>();
                if (!m_postRoutine) {
                    qAddPostRoutine(&ReleaseAtApplicationEnd);
                    m_postRoutine = true;
                }
            }
            if (m_effect->source() != source) m_effect->setSource(source);
            m_effect->setLoopCount(QSoundEffect::Infinite);
            if (!m_effect->isPlaying()) m_effect->play();
        });
    }
    void Stop() override
    {
        OnGuiThread([this] {
            if (m_effect) m_effect->stop();
        });
    }
    // GUI thread: stops and deletes the effect, once its sound has loaded (waiting
    // at most kLoadWaitMs when waitForLoad); requests queued before now are dropped.
    void Release(bool waitForLoad)
    {
        ++m_generation;
        if (!m_effect) return;
        m_effect->stop();
        if (waitForLoad && m_effect->status() == QSoundEffect::Loading) {
            QEventLoop loop;
            QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, &loop, &QEventLoop::quit);
            QTimer::singleShot(kLoadWaitMs, &loop, &QEventLoop::quit);
            if (m_effect->status() == QSoundEffect::Loading) loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        m_effect.reset();
    }

    static QtSoundPlayer& Instance()
    {
        static QtSoundPlayer* player = new QtSoundPlayer;  // lives as long as the application's thread
        return *player;
    }

private:
    // While the application object ends no event is handled any more: the
    // effect goes as it is.
    static void ReleaseAtApplicationEnd()
    {
        Instance().Release(false);
        Instance().m_postRoutine = false;  // a new application object registers again
    }

    template <typename Fn>
    void OnGuiThread(Fn fn)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        if (QThread::currentThread() == app->thread()) {
            fn();
            return;
        }
        const unsigned generation = m_generation.load();
        platform::ui::PostToGui(app, [this, generation, fn = std::move(fn)] {
            if (generation == m_generation.load()) fn();
        });
    }

    std::unique_ptr<QSoundEffect> m_effect;   // GUI thread only
    bool m_postRoutine = false;               // GUI thread only
    std::atomic<unsigned> m_generation{0};    // requests queued under an older one are dropped
};

Installed<SoundPlayer> g_player;

}  // namespace

SoundPlayer& CurrentSoundPlayer() { return g_player.Current(QtSoundPlayer::Instance()); }

void ReleaseSound()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) QtSoundPlayer::Instance().Release(true);
    else platform::ui::PostToGui(app, [] { QtSoundPlayer::Instance().Release(true); });
}

SoundPlayer* InstallSoundPlayer(SoundPlayer* player) { return g_player.Install(player); }

void RecordingSoundPlayer::PlayLoop(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_playing = true;
    m_name = name;
    ++m_starts;
}

void RecordingSoundPlayer::Stop()
{
    std::lock_guard lock(m_mutex);
    m_playing = false;
    ++m_stops;
}

bool RecordingSoundPlayer::Playing() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

std::string RecordingSoundPlayer::Name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

int RecordingSoundPlayer::Starts() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

int RecordingSoundPlayer::Stops() const
{
    std::lock_guard lock(m_mutex);
    return m_stops;
}

}  // namespace platform::ui
