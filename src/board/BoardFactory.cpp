/*
 * Chooses a board class from the baseboard product and version texts and builds the matching board
 * object. A fixed row table maps model numbers, and a few alternative names, to classes, and
 * version tests pick a variant. The pick then looks up its board id in the class table and its
 * creator in the caller's registry. CreateMainboard runs the steps in a fixed order: driver
 * client, pick, start-up references and board folder, then construction, which publishes g_pBoard.
 * BoardHolder::Release undoes this, deleting the board before the driver client it was built on.
 */
#include "board/BoardFactory.h"

#include <array>
#include <filesystem>
#include <iostream>
#include <memory>

#include "board/BoardClasses.h"
#include "hw/HardwareIo.h"
#include "platform/driver/BoardWrites.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/process/Folders.h"
#include "platform/process/StartReferences.h"

// Points at the board owned by the holder that built it; set by BuildBoard and cleared by Release
// only while it still names that holder's board.
Mainboard* g_pBoard = nullptr;

namespace board {

namespace {

// How a row's alternative name is searched for in the product text.
enum class NameSearch { None, Anywhere, AfterFirst };

// When text occurs anywhere in the version string, className is the pick; default-initialised
// entries have a null text and are skipped.
struct VersionTest {
    const char* text;
    const char* className;
};

// Rows are tried in table order and the first whose model or name matches wins, so a product text
// holding two model numbers picks the earlier row.
struct BoardRow {
    const char* model;
    const char* name;
    NameSearch nameSearch;
    std::array<VersionTest, 2> versions;  // in order, the first that matches; unused ones empty
    const char* otherwise;                        // when no version test matches
};

// The table's own scope, so that its enumerator shorthands end with it.
namespace board_rows {

using enum NameSearch;

// The board table in its fixed order.
const BoardRow kBoardRows[] = {
    {"5122", "Kelda-1A", Anywhere, {{{"2.", "QB5122_2"}}}, "QB5122"},
    {"5124", nullptr, None, {{{"1.", "QB5124_1"}}}, "QB5124"},
    {"5129", nullptr, None, {{{"3.", "QB5129_3"}}}, "QB5129"},
    {"5130", nullptr, None, {{{"4.", "QB5130_4"}, {"3.", "QB5130_3"}}}, "QB5130"},
    {"5131", nullptr, None, {}, "QB5131"},
    {"5137", nullptr, None, {}, "QB5137"},
    {"5133", nullptr, None, {}, "QB5133"},
    {"5120", nullptr, None, {{{"1.", "QB5120_1"}}}, "QB5120"},
    {"5106", nullptr, None, {}, "QB5106"},
    {"5105", nullptr, None, {}, "QB5105"},
    {"5121", nullptr, None, {{{"1.", "QB5121_1"}, {"2.", "QB5121_2"}}}, "QB5121"},
    {"5102", nullptr, None, {{{"2.", "QB5102_2"}}}, "QB5102"},
    {"5101", nullptr, None, {}, "QB5101"},
    {"5107", nullptr, None, {}, "QB5107"},
    {"5108", nullptr, None, {}, "QB5108"},
    {"5123", "Kelda-2B", AfterFirst, {{{"2.", "QB5123_2"}}}, "QB5123"},
    {"5138", nullptr, None, {{{"1.", "QB5138_1"}}}, "QB5138"},
    {"5109", nullptr, None, {}, "QB5109"},
    {"5110", nullptr, None, {}, "QB5110"},
    {"5134", nullptr, None, {}, "QB5134"},
    {"5111", nullptr, None, {}, "QB5111"},
    {"5112", nullptr, None, {}, "QB5112"},
    {"5113", nullptr, None, {}, "QB5113"},
    {"5114", nullptr, None, {}, "QB5114"},
    {"5115", nullptr, None, {}, "QB5115"},
    {"5116", nullptr, None, {}, "QB5116"},
    {"5117", nullptr, None, {}, "QB5117"},
    {"5118", nullptr, None, {}, "QB5118"},
    {"5125", nullptr, None, {}, "QB5125"},
    {"5126", nullptr, None, {}, "QB5126"},
    {"5127", nullptr, None, {}, "QB5127"},
    {"5128", nullptr, None, {}, "QB5128"},
    {"5132", nullptr, None, {}, "QB5132"},
    {"5135", nullptr, None, {}, "QB5135"},
    {"5136", nullptr, None, {}, "QB5136"},
    {"5104", nullptr, None, {}, "QB5104"},
    {"5103", nullptr, None, {}, "QB5103"},
    {"5119", "Kelda-4D", Anywhere, {{{"7.", "QB5119_7"}}}, "QB5119"},
    {"5139", nullptr, None, {}, "QB5139"},
};

}  // namespace board_rows

using board_rows::kBoardRows;

// The first occurrence lies after the first character (a text search that
// finds the needle at position 0 does not count).
bool FoundAfterFirst(std::string_view text, std::string_view needle)
{
    // Only the first occurrence is checked: for "5122 5122" find returns 0, so the result is false
    // even though a later copy exists.
    const auto position = text.find(needle);
    return position != std::string_view::npos && position > 0;
}

bool RowMatches(const BoardRow& row, std::string_view product)
{
    // The model number is tried first; the name is consulted only for rows whose nameSearch is not
    // None, so a null name is never searched.
    if (FoundAfterFirst(product, row.model)) return true;
    using enum NameSearch;
    switch (row.nameSearch) {
    // Anywhere also accepts the name at position 0, unlike the model test and AfterFirst.
    case Anywhere: return product.find(row.name) != std::string_view::npos;
    case AfterFirst: return FoundAfterFirst(product, row.name);
    case None: break;
    }
    return false;
}

std::string EnglishString(int id)
{
    // The built-in English text for the unsupported-board message, used when no string loader is
    // supplied; any other id gives an empty string.
    return id == IDS_UNSUPPORTED_BOARD ? kUnsupportedBoardText : std::string();
}

}  // namespace

std::optional<BoardPick> PickBoardClass(std::string_view product, std::string_view version)
{
    // Example: product "QB5130" with version "3.10": no earlier model occurs, "5130" is found at
    // position 2, "4." is absent and "3." is present, so the pick is QB5130_3.
    for (const BoardRow& row : kBoardRows) {
        if (!RowMatches(row, product)) continue;
        const char* className = row.otherwise;
        for (const VersionTest& test : row.versions) {
            if (test.text && version.find(test.text) != std::string_view::npos) {
                className = test.className;
                break;
            }
        }
        const BoardClassInfo* info = FindBoardClass(className);
        // A class name missing from the class table still yields a pick, with board id 0.
        return BoardPick{className, info ? info->boardId : 0};
    }
    return std::nullopt;
}

std::optional<BoardPick> PickBoardClass(SystemInfo& info)
{
    const std::string product = info.GetBaseboardProduct();
    const std::string version = info.GetBaseboardVersion();
    return PickBoardClass(product, version);
}

std::string ServedBoardOf(SystemInfo& info)
{
    const std::optional<BoardPick> pick = PickBoardClass(info);
    // Without a pick the driver helper is told the board is unknown; otherwise the version text is
    // read again and passed with the class name.
    if (!pick) return std::string(platform::driver::kUnknownBoard);
    return platform::driver::ServedBoard(pick->className, info.GetBaseboardVersion());
}

BoardHolder::BoardHolder() = default;

BoardHolder::~BoardHolder() { Release(); }

void BoardHolder::Release()
{
    // The board's start-up values go with it: a board built later opens its own.
    if (m_pBoard) {
        // This is done only when a board existed, so releasing an empty holder leaves references
        // installed elsewhere in place.
        platform::process::InstallStartReferences(nullptr);
        platform::process::InstallBoardFolder({});
    }
    // The check on g_pBoard means releasing one holder never unpublishes another holder's board.
    if (m_pBoard && g_pBoard == m_pBoard.get()) g_pBoard = nullptr;
    // The board is deleted first because it was constructed with a raw pointer to the driver
    // client.
    m_pBoard.reset();
    m_pHardwareIo.reset();
}

namespace {

void CreateHardwareIo(BoardHolder& holder, const FactoryServices& services)
{
    // An empty createHardwareIo falls back to a default-constructed HardwareIo; any client the
    // holder already had is replaced.
    holder.m_pHardwareIo = services.createHardwareIo ? services.createHardwareIo() : std::make_unique<HardwareIo>();
}

// What the board measures its modes and presets from is kept once per machine
// start, for the board as the machine names it ("<class>@<version>"); the
// files its pages read back are kept in its own folder.
void OpenStartReferences(const std::optional<BoardPick>& pick, std::string_view version)
{
    using platform::process::StartReferences;
    platform::driver::HostEnvironment* host = platform::driver::CurrentDriverPlatform().host;
    // With no pick or no driver host, both the references and the board folder are reset, so
    // nothing from an earlier board stays installed.
    if (!pick || !host) {
        platform::process::InstallStartReferences(nullptr);
        platform::process::InstallBoardFolder({});
        return;
    }
    const std::string board = std::string(pick->className) + "@" + std::string(version);
    platform::process::InstallBoardFolder(host->BoardFolder(board));
    const std::string folder = host->MachineStartFolder();
    // An empty machine-start folder gives an empty path rather than a bare file name.
    const std::string path =
        folder.empty() ? std::string() : (std::filesystem::path(folder) / StartReferences::kFileName).string();
    platform::process::InstallStartReferences(std::make_shared<StartReferences>(path, board, host->MachineStart()));
}

bool BuildBoard(BoardHolder& holder, const std::optional<BoardPick>& pick,
                std::span<const BoardRegistration> registry, const FactoryServices& services)
{
    BoardCreator create = nullptr;
    if (pick) {
        // Every registration is checked without stopping, so among duplicate names the last
        // creator is used.
        for (const BoardRegistration& registration : registry)
            if (pick->className == registration.className) create = registration.create;
    }

    if (create) {
        // The creator receives the holder's driver client as a non-owning pointer; the holder
        // keeps owning it.
        holder.m_pBoard = create(holder.m_pHardwareIo.get());
        g_pBoard = holder.m_pBoard.get();
        // The id comes from the class table through the pick; it is 0 when the class had no row
        // there.
        holder.m_pBoard->SetBoardId(pick->boardId);
        return true;
    }

    // Not supported (or its class is not part of this build).
    if (services.closeWindow) services.closeWindow(kLauncherWindowTitle);
    const std::string text =
        services.loadString ? services.loadString(IDS_UNSUPPORTED_BOARD) : EnglishString(IDS_UNSUPPORTED_BOARD);
    if (services.showMessage)
        services.showMessage(text);
    else
        std::cerr << "tunewright: " << text << '\n';
    // Deletes the driver client made for this attempt, and any board the holder held, so a failed
    // build leaves the holder empty.
    holder.Release();
    return false;
}

}  // namespace

bool CreateMainboard(BoardHolder& holder, std::string_view product, std::string_view version,
                     std::span<const BoardRegistration> registry, const FactoryServices& services)
{
    // The driver client exists before any creator needs it, and the references are installed
    // before construction, so both are in place while the board's constructor runs.
    CreateHardwareIo(holder, services);
    const std::optional<BoardPick> pick = PickBoardClass(product, version);
    OpenStartReferences(pick, version);
    return BuildBoard(holder, pick, registry, services);
}

bool CreateMainboard(BoardHolder& holder, std::span<const BoardRegistration> registry,
                     const FactoryServices& services)
{
    CreateHardwareIo(holder, services);
    // Here the texts come from the holder's own system information, read after the driver client
    // exists.
    const std::optional<BoardPick> pick = PickBoardClass(holder.m_SystemInfo);
    OpenStartReferences(pick, holder.m_SystemInfo.GetBaseboardVersion());
    return BuildBoard(holder, pick, registry, services);
}

}  // namespace board
