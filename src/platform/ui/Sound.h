#pragma once

#include <mutex>
#include <string>
#include <vector>

// The alarm sound, behind one interface that tests replace. Calls may come
// from any thread.
namespace platform::ui {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a sound file of the program's data folder ("SOUND.wav") in a loop,
    // without waiting; a sound already looping goes on.
    virtual void PlayLoop(const std::string& name) = 0;
    // Ends any sound.
    virtual void Stop() = 0;
};

// The player in force: Qt Multimedia unless a test installed its own.
SoundPlayer& CurrentSoundPlayer();
SoundPlayer* InstallSoundPlayer(SoundPlayer* player);

// Ends the alarm and lets go of Qt Multimedia's sound objects, on the GUI
// thread, with requests still queued for it dropped: the way out calls it
// once no worker can sound the alarm any more, before the application object
// ends, so that the library's exit handlers find no sound of ours to wait for.
// A later alarm builds the objects anew (they also go when the application
// object ends).
void ReleaseSound();

class ScopedSoundPlayer {
public:
    explicit ScopedSoundPlayer(SoundPlayer& player) : m_previous(InstallSoundPlayer(&player)) {}
    ~ScopedSoundPlayer() { InstallSoundPlayer(m_previous); }
    ScopedSoundPlayer(const ScopedSoundPlayer&) = delete;
    ScopedSoundPlayer& operator=(const ScopedSoundPlayer&) = delete;

private:
    SoundPlayer* m_previous;
};

// A player that plays nothing and records every request: for tests.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void PlayLoop(const std::string& name) override;
    void Stop() override;
    bool Playing() const;
    std::string Name() const;
    int Starts() const;
    int Stops() const;

private:
    mutable std::mutex m_mutex;
    bool m_playing = false;
    std::string m_name;
    int m_starts = 0;
    int m_stops = 0;
};

}  // namespace platform::ui
