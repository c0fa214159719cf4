#include "pages/timing_profile/WispSwitch.h"

#include <iterator>
#include <string>
#include <vector>

#include "board/SystemInfo.h"
#include "frame/AskShowing.h"
#include "frame/FailedWrites.h"
#include "platform/ui/Reboot.h"
#include "platform/ui/Ui.h"

namespace timing_profile {

namespace {

constexpr const char* kWispRestartQuestion =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";
constexpr const char* kWispKeepQuestion = "Do you want to keep the OC Wisp Lite settings?";
constexpr const char* kWispRestoreMessage =
    "System will restart and restore the default setting of frequency and voltage items.";
constexpr const char* kWispApplyMessage = "System will restart to apply.";

struct WispItemWrite {
    int item;
    int value;
    bool fix;
};

// The items an AMD board (not "AMD7s") writes when switched on, and when
// switched off without keeping the settings, after its switch item.
constexpr WispItemWrite kWispAmdOn[] = {{291, 30, false}, {235, 221, true}, {231, 134, true}, {238, 62, true}, {236, 238, true},
                                {288, 0, true},   {287, 0, true},   {289, 1, true},   {290, 1, true}};
constexpr WispItemWrite kWispAmdOff[] = {{224, 10, true}, {235, 200, true}, {231, 0, true},   {238, 0, true},  {236, 200, true},
                                 {288, 1, true},  {287, 2, true},   {291, 0, false},  {289, 0, true},  {290, 0, true}};

// What the failure message calls an item of these sets.
std::string WispItemName(int item) { return "BIOS item " + std::to_string(item); }

bool VersionHas(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string WispBoardVersion()
{
    SystemInfo info;
    return info.GetBaseboardVersion();
}

}  // namespace

WispSwitchClick ClickWispSwitch(bool set, const QWidget& control, const std::function<void()>& written)
{
    using namespace platform::ui;
    // What the click asks and tells stands beside the switch, as a row's question beside its row.
    const KeepInSight keep(frame::RowArea({&control}));
    Mainboard& board = *g_pBoard;
    const int switchItem = WispSwitchItem(board);
    std::vector<WispItemWrite> writes = {{switchItem, switchItem == 39 ? (set ? 0 : 1) : (set ? 1 : 0), true}};
    const char* notice = nullptr;
    if (switchItem == 39) {
        if (board.GetInfoString(2) == "X58") writes.push_back({151, 1, false});
    } else {
        const bool amd7s = switchItem == 206;
        const int id = board.GetBoardId();
        const std::string version = WispBoardVersion();
        const bool restore = id == 5133 || (id == 5124 && VersionHas(version, "4.")) ||
                             (id == 5122 && (VersionHas(version, "5.") || VersionHas(version, "2.")));
        // Whether to keep the settings is asked before anything is written, so
        // that Cancel leaves CMOS as it was.
        int keep = kIdNo;
        if (!set && !restore) {
            keep = MessageBox(kWispKeepQuestion, static_cast<unsigned>(kYesNoCancel) | kIconQuestion);
            if (keep == kIdCancel) return WispSwitchClick::Cancelled;
        }
        if (set) {
            if (amd7s) {
                if (id != 5137) writes.push_back({221, 30, false});
            } else {
                writes.insert(writes.end(), std::begin(kWispAmdOn), std::end(kWispAmdOn));
            }
        } else if (restore) {
            notice = kWispRestoreMessage;
            if (amd7s) {
                writes.push_back({206, 0, false});
                if (id == 5124 && VersionHas(version, "4.")) writes.push_back({152, 10, true});
            } else {
                writes.push_back({291, 0, false});
            }
        } else if (keep == kIdYes) {
            notice = kWispApplyMessage;
        } else {
            notice = kWispRestoreMessage;
            writes.insert(writes.end(), std::begin(kWispAmdOff), std::end(kWispAmdOff));
        }
    }
    // The writes come first; what the system will do at the restart is told
    // only once they have all landed.
    frame::FailedWrites failed;
    bool switchLanded = false;
    for (const WispItemWrite& write : writes) {
        const WriteCheck check;
        const bool landed = board.SetBiosItem(write.item, write.value, write.fix) != 0 && check.Landed();
        if (write.item == switchItem) switchLanded = switchLanded || landed;
        if (!landed) failed.AddFailed(write.item == switchItem ? kWispSwitchName : WispItemName(write.item), check.Unknown());
    }
    if (failed.Report()) return switchLanded ? WispSwitchClick::SwitchOnly : WispSwitchClick::NotWritten;
    if (written) written();
    if (notice) MessageBox(notice);
    if (MessageBox(kWispRestartQuestion, kOkCancel) == kIdOk) RestartAfterOk();
    return WispSwitchClick::Written;
}

}  // namespace timing_profile
