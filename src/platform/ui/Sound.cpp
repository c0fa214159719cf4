#include "platform/ui/Sound.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <memory>

#include "platform/Installed.h"
#include "platform/process/Folders.h"
#include "platform/ui/GuiHandOver.h"

namespace platform::ui {

namespace {

// Qt Multimedia's effect player lives on the GUI thread; the backend is
// loaded on the first alarm only.
class QtSoundPlayer final : public SoundPlayer {
public:
    void PlayLoop(const std::string& name) override
    {
        OnGuiThread([this, name] {
            const QUrl source = QUrl::fromLocalFile(QString::fromStdString(process::ResolveDataPath(name)));
            if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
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

private:
    template <typename Fn>
    static void OnGuiThread(Fn fn)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        if (QThread::currentThread() == app->thread()) fn();
        else platform::ui::PostToGui(app, fn);
    }

    std::unique_ptr<QSoundEffect> m_effect;
};

Installed<SoundPlayer> g_player;

}  // namespace

SoundPlayer& CurrentSoundPlayer()
{
    static QtSoundPlayer* qtPlayer = new QtSoundPlayer;  // lives as long as the application's thread
    return g_player.Current(*qtPlayer);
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
