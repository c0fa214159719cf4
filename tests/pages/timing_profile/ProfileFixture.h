/*
 * Builds the fixtures for the profile and switch page tests. MakeRecord lays out a 354-byte
 * profile record with its marker, header and fixed-width text fields, and Image reaches into the
 * CMOS image that starts at byte 98. ProfileBoard makes itself g_pBoard for its lifetime and
 * answers board queries from its public fields. It appends each profile and BIOS write to
 * profileWrites and biosWrites so tests can check them. PageHarness holds a temp folder, scripted
 * dialogs and a host widget, opens pages into that widget and returns the texts of the dialogs
 * shown.
 */
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardBase.h"
#include "platform/ui/Ui.h"
#include "support/TempFolder.h"

namespace profile_test {

using Record = std::array<std::uint8_t, 354>;

// A record as the BIOS stores it: "$uS", header, texts, CMOS image.
inline Record MakeRecord(const std::string& name, const std::string& version = "5136 V1.0",
                         const std::string& date = "2010/06/01", const std::string& time = "08:30:00",
                         const std::string& remark = "daily")
{
    // Zero-filled, so a text shorter than its field leaves zero bytes after it.
    Record r{};
    std::memcpy(r.data(), "$uS", 3);
    r[3] = 1;
    // Copies at most size bytes, so longer text is cut: a 25-character name keeps its first 20
    // bytes, at offsets 6-25.
    auto put = [&r](int offset, int size, const std::string& text) {
        for (int i = 0; i < size && i < static_cast<int>(text.size()); ++i)
            r[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    };
    // The fields lie end to end: name 6-25, date 26-36, time 37-45, version 46-65, remark 66-97,
    // leaving the image from 98.
    put(6, 20, name);
    put(26, 11, date);
    put(37, 9, time);
    put(46, 20, version);
    put(66, 32, remark);
    return r;
}

// Returns a reference, so tests can set or read image bytes in place; index 0 is record byte 98
// and index 255 is byte 353, the last.
inline std::uint8_t& Image(Record& r, int index) { return r[static_cast<std::size_t>(98 + index)]; }

// One SetBiosItem call as recorded, compared with == in expectations.
struct BiosWrite {
    int item;
    int value;
    bool fix;
    bool operator==(const BiosWrite&) const = default;
};

// A board without hardware that answers the profile and switch pages from
// what the test sets, and records what they write.
class ProfileBoard final : public BoardBase {
public:
    // The destructor sets g_pBoard to null, so if two boards overlap, g_pBoard is left null once
    // the first of them is destroyed.
    ProfileBoard() : BoardBase(nullptr) { g_pBoard = this; }
    ~ProfileBoard() override { g_pBoard = nullptr; }

    // Info string 0 reads "Intel" and 2 reads "P55"; any other n reads as empty.
    std::map<int, std::string> texts{{0, "Intel"}, {2, "P55"}};
    int boardId = 5136;
    int detectedVersion = 1;
    std::array<Record, 6> stored{};
    std::map<int, std::array<std::uint8_t, 4>> infos;
    std::map<int, int> biosItems;
    bool buttonOff = true;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> profileWrites;
    bool refuseProfiles = false;  // the store refuses the CMOS write
    std::vector<BiosWrite> biosWrites;

    std::string GetInfoString(int n) override
    {
        const auto it = texts.find(n);
        return it == texts.end() ? std::string() : it->second;
    }
    int GetBoardId() override { return boardId; }
    int DetectBoardVersion() override { return detectedVersion; }
    // Slots 0-5 copy the stored record into both 354-byte halves of view, so view needs 708 bytes;
    // k 6 copies view's first half into its second; other k leave view untouched, and 0 comes back
    // in every case.
    int GetBiosProfile(int k, std::uint8_t* view) override
    {
        if (k >= 0 && k < 6) {
            std::memcpy(view, stored[static_cast<std::size_t>(k)].data(), 354);
            std::memcpy(view + 354, stored[static_cast<std::size_t>(k)].data(), 354);
        } else if (k == 6) {
            std::memcpy(view + 354, view, 354);
        }
        return 0;
    }
    int WriteBiosProfile(int k, const std::uint8_t* image) override
    {
        // Keeps the image's first 256 bytes, or an empty vector for a null image, and records
        // refused writes too.
        profileWrites.emplace_back(k, image ? std::vector<std::uint8_t>(image, image + 256) : std::vector<std::uint8_t>());
        return refuseProfiles ? 0 : 1;
    }
    int GetBiosItemInfo(int item, std::uint8_t* info) override
    {
        const auto it = infos.find(item);
        // An item with no entry in infos reads as four zero bytes.
        for (int i = 0; i < 4; ++i) info[i] = it == infos.end() ? 0 : it->second[static_cast<std::size_t>(i)];
        return 0;
    }
    std::uint8_t GetBiosItem(int item) override
    {
        const auto it = biosItems.find(item);
        return it == biosItems.end() ? 0 : static_cast<std::uint8_t>(it->second);
    }
    int SetBiosItem(int item, int value, bool fix) override
    {
        // The write is recorded before the value is stored, so biosWrites keeps every call,
        // repeats included.
        biosWrites.push_back({item, value, fix});
        biosItems[item] = value;
        return 1;
    }
    bool IsOCWispButtonOff() override { return buttonOff; }
    // Option n of item i reads "T<i>:<n>"; the defaults are 2, 3, 4, 5 for
    // items 1-4 and 6 by label; a BIOS code c lies at option c + 50.
    std::string GetItem0OptionText(int n) override { return "T0:" + std::to_string(n); }
    std::string GetItem1OptionText(int n) override { return "T1:" + std::to_string(n); }
    std::string GetItem2OptionText(int n) override { return "T2:" + std::to_string(n); }
    std::string GetItem3OptionText(int n) override { return "T3:" + std::to_string(n); }
    std::string GetItem4OptionText(int n) override { return "T4:" + std::to_string(n); }
    std::string GetItem7OptionText(int n) override { return "T7:" + std::to_string(n); }
    std::string GetItem8OptionText(int n) override { return "T8:" + std::to_string(n); }
    int GetItem1DefaultIndex() override { return 2; }
    int GetItem2DefaultIndex() override { return 3; }
    int GetItem3DefaultIndex() override { return 4; }
    int GetItem4DefaultIndex() override { return 5; }
    int GetDefaultIndexByLabel(int) override { return 6; }
    // A BIOS code of 3, for example, maps to option 53.
    int GetIndexOfBiosValue(int, std::uint8_t code) override { return code + 50; }
};

// A page of class Page in a host window, with the user data folder, the
// scripted dialogs and the board of the test.
struct PageHarness {
    TempFolder home{true};
    platform::ui::ScriptedHost dialogs;
    platform::ui::ScopedHost scoped{dialogs};
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

    template <class Page>
    Page* Open()
    {
        auto* page = new Page(nullptr);
        page->Create(host.get());
        // As the main window shows the page it activates.
        page->setEnabled(true);
        page->show();
        return page;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs.Messages()) texts.push_back(shown.text);
        return texts;
    }
};

}  // namespace profile_test
