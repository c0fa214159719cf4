#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

// What a user or another program can leave where the program expects one of
// its files. Each kind is made at a given path; the reader under test must
// read none of them.
namespace hostile {

struct Kind {
    const char* name;
    // Makes the kind at path for a reader whose limit is maxBytes.
    std::function<void(const std::string& path, std::uint64_t maxBytes)> make;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Content a reader of any kind would take, padded with white space to size.
inline std::string Padded(const std::string& valid, std::uint64_t size)
{
    std::string text = valid;
    if (text.size() < size) text.append(static_cast<std::size_t>(size - text.size()), ' ');
    return text;
}

inline std::vector<Kind> Kinds(const std::string& valid)
{
    return {
        {"a folder", [](const std::string& path, std::uint64_t) { std::filesystem::create_directories(path); }},
        {"a FIFO", [](const std::string& path, std::uint64_t) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"an empty file", [](const std::string& path, std::uint64_t) { WriteBytes(path, ""); }},
        {"binary data",
         [](const std::string& path, std::uint64_t) {
             std::string bytes;
             for (int i = 0; i < 1024; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
             WriteBytes(path, bytes);
         }},
        {"one byte over the limit",
         [valid](const std::string& path, std::uint64_t maxBytes) { WriteBytes(path, Padded(valid, maxBytes + 1)); }},
        {"a huge sparse file",
         [](const std::string& path, std::uint64_t) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::ftruncate(fd, off_t{8} << 30), 0);  // 8 GiB of holes
             ::close(fd);
         }},
        {"a line of megabytes",
         [](const std::string& path, std::uint64_t) { WriteBytes(path, std::string(3u << 20, '7') + "\n"); }},
        {"deleted after the dialog",
         [valid](const std::string& path, std::uint64_t) {
             WriteBytes(path, valid);
             std::filesystem::remove(path);
         }},
    };
}

// Runs read on this thread; it must return at once whatever is at path. A
// reader that blocks (on a FIFO, say) fails the test instead of hanging it: a
// watchdog opens the FIFO's other end after a few seconds, which lets it go
// (a writer that blocks on a FIFO is let go with releaseFlags O_RDONLY | O_NONBLOCK).
// Gives the time read took.
inline std::chrono::milliseconds ReturnsAtOnce(const std::string& path, const std::function<void()>& read,
                                               int releaseFlags = O_WRONLY | O_NONBLOCK)
{
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    bool fired = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(5), [&] { return finished; })) return;
        fired = true;
        const int fd = ::open(path.c_str(), releaseFlags);
        if (fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    read();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    wake.notify_all();
    watchdog.join();
    EXPECT_FALSE(fired) << "reading " << path << " did not return";
    return took;
}

// Removes what a kind left at path.
inline void Clear(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

}  // namespace hostile
