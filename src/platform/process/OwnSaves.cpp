/*
 * Saves the files the program keeps and tells each save failure once per path in a run.
 * SaveOwnFile keeps run-only paths in memory and writes all others through AtomicFile. On failure,
 * TellUnsaved records the path in the shared Told state under its mutex and writes to standard
 * error, then calls the installed notice or queues the text until SetOwnSaveNotice installs one.
 */
#include "platform/process/OwnSaves.h"

#include <cstring>
#include <iostream>
#include <mutex>
#include <set>
#include <vector>

#include "platform/process/AtomicFile.h"
#include "platform/process/Folders.h"

namespace platform::process {

namespace {

struct Told {
    std::mutex mutex;
    std::set<std::string> paths;
    // Told on standard error only, waiting for a notice to be installed.
    std::vector<std::string> waiting;
    std::function<void(const std::string&)> notice;
};

Told& Tells()
{
    static Told told;
    return told;
}

void TellUnsaved(const std::string& path, int error)
{
    const std::string text = UnsavedOwnFileText(path, error);
    std::function<void(const std::string&)> notice;
    {
        Told& told = Tells();
        std::lock_guard lock(told.mutex);
        // A path already told returns here, before standard error is written, so repeated failures
        // stay silent.
        if (!told.paths.insert(path).second) return;
        std::cerr << "tunewright: " << text << '\n';
        if (told.notice) notice = told.notice;
        else told.waiting.push_back(text);
    }
    // The notice runs after the lock is released, so a notice that saves again or installs another
    // notice does not block on this mutex.
    if (notice) notice(text);
}

}  // namespace

std::string UnsavedOwnFileText(const std::string& path, int error)
{
    return "The file " + path + " could not be saved: " + std::strerror(error) + ".";
}

bool SaveOwnFile(const std::string& path, std::string_view content, unsigned mode)
{
    if (path.empty()) return false;
    if (InRunOnlyFolder(path)) {
        KeepForTheRun(path, content);
        return true;
    }
    AtomicFile file(path, mode, AtomicFile::Place::OwnFolder);
    if (file.Write(content) && file.Commit()) return true;
    TellUnsaved(path, file.Error());
    return false;
}

void SetOwnSaveNotice(std::function<void(const std::string& text)> notice)
{
    std::vector<std::string> waiting;
    {
        Told& told = Tells();
        std::lock_guard lock(told.mutex);
        told.notice = notice;
        // An empty notice leaves the queue in place for a later notice.
        if (notice) waiting.swap(told.waiting);
    }
    for (const std::string& text : waiting) notice(text);
}

void ForgetToldSaves()
{
    Told& told = Tells();
    std::lock_guard lock(told.mutex);
    told.paths.clear();
    // Any notice that is installed stays installed.
    told.waiting.clear();
}

}  // namespace platform::process
