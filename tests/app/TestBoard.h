#pragma once

#include <map>
#include <string>
#include <vector>

#include "board/BoardBase.h"

// A board without hardware whose identity and answers the test sets; it logs
// the mode calls.
class TestBoard : public BoardBase {
public:
    TestBoard() : BoardBase(nullptr) {}
    // A lookup for an index not in the map returns an empty string. Only index 0 has text by
    // default.
    std::map<int, std::string> texts{{0, "Intel"}};
    int boardId = 5136;
    int version = 1;
    int detectedVersion = 1;
    bool biosMapFound = true;
    bool profileMask = true;
    bool wispSwitch = false;
    bool wispReady = false;
    bool wispButtonOff = false;
    int biosItem39 = 0;
    int powerSavingMode = 0;
    int ocMode = 1;
    std::vector<std::string> calls;
    // Points at a flag owned by the caller. The destructor sets it to true, which shows when
    // whoever holds the board has deleted it, so the flag must outlive the board.
    bool* deleted = nullptr;

    ~TestBoard() override
    {
        if (deleted) *deleted = true;
    }
    std::string GetInfoString(int index) override
    {
        const auto it = texts.find(index);
        return it == texts.end() ? std::string() : it->second;
    }
    int GetBoardId() override { return boardId; }
    void SetBoardId(int id) override { boardId = id; }
    int GetBoardVersion() override { return version; }
    int DetectBoardVersion() override { return detectedVersion; }
    bool IsBiosSetupMapFound() override { return biosMapFound; }
    bool FillProfileMask() override { return profileMask; }
    bool HasOCWispSwitch() override { return wispSwitch; }
    bool IsOCWispSwitchReady() override { return wispReady; }
    bool IsOCWispButtonOff() override { return wispButtonOff; }
    // Only item 39 answers. Its value is cut to 8 bits, so a biosItem39 of 300 reads back as 44.
    std::uint8_t GetBiosItem(int item) override { return item == 39 ? static_cast<std::uint8_t>(biosItem39) : 0; }
    int GetPowerSavingMode() override
    {
        // The read is logged too, so calls can show a sequence such as "GetOCMode" then "SetOCMode
        // 2".
        calls.push_back("GetPowerSavingMode");
        return powerSavingMode;
    }
    void SetPowerSavingMode(int mode) override
    {
        calls.push_back("SetPowerSavingMode " + std::to_string(mode));
        powerSavingMode = mode;
    }
    int GetOCMode() override
    {
        calls.push_back("GetOCMode");
        return ocMode;
    }
    void SetOCMode(int mode) override
    {
        calls.push_back("SetOCMode " + std::to_string(mode));
        ocMode = mode;
    }
};
