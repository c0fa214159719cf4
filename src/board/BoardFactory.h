#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/Mainboard.h"
#include "board/SystemInfo.h"

class HardwareIo;

// The board factory: picks the board class from the baseboard product and
// version texts by walking the board table (first matching row wins) and
// builds the one board object.
namespace board {

inline constexpr int IDS_UNSUPPORTED_BOARD = 205;
inline constexpr const char* kUnsupportedBoardText = "Tunewright does not support this mainboard!";
// Title of the launcher's window that an unsupported board closes.
inline constexpr const char* kLauncherWindowTitle = "StartTunewright";

struct BoardPick {
    std::string_view className;
    int boardId;
};

// The board table: the class and id for a product and version text, or none.
// A model number matches only at a position greater than 0 of the product
// text; version tests look for two characters anywhere. Case-sensitive,
// nothing trimmed.
std::optional<BoardPick> PickBoardClass(std::string_view product, std::string_view version);
// The same for the machine the system information describes: its baseboard's
// product and version texts (DMI on Linux), as the factory reads them.
std::optional<BoardPick> PickBoardClass(SystemInfo& info);
// The board the driver helper serves on that machine: the picked class and
// the baseboard's version text ("QB5122@5.00", as platform::driver::ServedBoard
// writes it, so that a class that picks its chips by that text is served its
// version's), or platform::driver::kUnknownBoard where the table names none.
std::string ServedBoardOf(SystemInfo& info);

// A board class that the factory can build. Classes are listed explicitly
// (boards::RegisteredBoards); a table row whose class is not listed is
// treated as an unsupported board.
using BoardCreator = std::unique_ptr<Mainboard> (*)(HardwareIo* pHardwareIo);
struct BoardRegistration {
    const char* className;
    BoardCreator create;
};

template <class Board>
std::unique_ptr<Mainboard> CreateBoard(HardwareIo* pHardwareIo)
{
    return std::make_unique<Board>(pHardwareIo);
}

// What the factory needs of its surroundings.
struct FactoryServices {
    // The driver client (the HardwareIo constructor ends the program when the
    // driver cannot be loaded). Empty: a plain HardwareIo.
    std::function<std::unique_ptr<HardwareIo>()> createHardwareIo;
    // Closes the window titled kLauncherWindowTitle where one exists; there is
    // no launcher window on Linux, so empty does nothing.
    std::function<void(const char* windowTitle)> closeWindow;
    // Message box with an OK button. Empty: the text goes to standard error.
    std::function<void(const std::string& text)> showMessage;
    // String resource by id. Empty: the English texts.
    std::function<std::string(int id)> loadString;
};

// The application's board members: the driver client, the board (published
// as g_pBoard) and the application's system information, which the factory
// asks for the baseboard texts. The board goes before the driver client it uses.
struct BoardHolder {
    SystemInfo m_SystemInfo;
    std::unique_ptr<HardwareIo> m_pHardwareIo;
    std::unique_ptr<Mainboard> m_pBoard;

    BoardHolder();
    ~BoardHolder();
    BoardHolder(const BoardHolder&) = delete;
    BoardHolder& operator=(const BoardHolder&) = delete;
    // Deletes the board (clearing g_pBoard), then the driver client.
    void Release();
};

// The factory for the given baseboard texts: true when a board was built and
// stored (board id set, g_pBoard published); false for an unsupported board,
// after the launcher window was closed, string 205 shown and the driver
// client deleted.
bool CreateMainboard(BoardHolder& holder, std::string_view product, std::string_view version,
                     std::span<const BoardRegistration> registry, const FactoryServices& services = {});
// The same with the texts of holder.m_SystemInfo, read after the driver client
// was created.
bool CreateMainboard(BoardHolder& holder, std::span<const BoardRegistration> registry,
                     const FactoryServices& services = {});

}  // namespace board
