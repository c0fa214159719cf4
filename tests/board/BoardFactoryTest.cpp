#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "board/BoardClasses.h"
#include "board/BoardFactory.h"
#include "board/BoardBase.h"
#include "hw/HardwareIo.h"
#include "sim/SimDriver.h"
#include "sim/identity/SimIdentity.h"

namespace {

struct PickCase {
    const char* product;
    const char* version;
    const char* className;  // nullptr: unsupported
    int boardId;
};

TEST(BoardFactory, PicksClassAndIdFromProductAndVersion)
{
    const std::vector<PickCase> cases = {
        {"QB-5122", "2.0", "QB5122_2", 51222},
        {"QB-5122", "1.0", "QB5122", 5122},
        {"5122-ATX", "2.0", nullptr, 0},               // the model number at position 0
        {"5136 QB5136", "1.0", nullptr, 0},             // only the first occurrence counts
        {"5122 Kelda-1A", "1.0", "QB5122", 5122},       // the marketing name anywhere
        {"Kelda-1A", "2.1", "QB5122_2", 51222},
        {"Kelda-2B", "2.0", nullptr, 0},                // this name only after the first character
        {"K Kelda-2B", "2.0", "QB5123_2", 51232},
        {"Kelda-4D", "7.0", "QB5119_7", 51197},
        {"Kelda-4D", "1.0", "QB5119", 5119},
        {"kelda-1a", "1.0", nullptr, 0},                // case-sensitive
        {"QB5130", "3.4.", "QB5130_4", 51304},          // "4." is tested before "3."
        {"QB5130", "3.0", "QB5130_3", 51303},
        {"QB5130", "1.0", "QB5130", 5130},
        {"QB5121", "1.2.", "QB5121_1", 51211},
        {"QB5121", "2.0", "QB5121_2", 51212},
        {"QB5124", "1.1", "QB5124_1", 51241},
        {"QB5138", " 1.", "QB5138_1", 51381},
        {"QB5136/QB5122", "2.0", "QB5122_2", 51222},    // two numbers: the earlier row
        {"QB5139 QB5103", "1.0", "QB5103", 5103},
        {"QB5136", "", "QB5136", 5136},
        {"QB5136 ", "2.0", "QB5136", 5136},             // nothing is trimmed, no version test
        {"", "", nullptr, 0},
        {"QB5140", "1.0", nullptr, 0},
    };
    for (const PickCase& c : cases) {
        const auto pick = board::PickBoardClass(c.product, c.version);
        if (!c.className) {
            EXPECT_FALSE(pick) << c.product << " / " << c.version << " -> " << (pick ? pick->className : "");
            continue;
        }
        ASSERT_TRUE(pick) << c.product << " / " << c.version;
        EXPECT_EQ(pick->className, c.className) << c.product << " / " << c.version;
        EXPECT_EQ(pick->boardId, c.boardId) << c.product << " / " << c.version;
    }
}

// Every class is reachable: "QB" + model + version "<digit>." reaches each row
// and its variants, and the id follows the naming rule.
TEST(BoardFactory, EveryClassIsReachableWithItsId)
{
    ASSERT_EQ(board::AllBoardClasses().size(), 51u);
    for (const board::BoardClassInfo& info : board::AllBoardClasses()) {
        const std::string name = info.name;
        const std::string model = name.substr(2, 4);
        const std::string version = name.size() > 6 ? std::string(1, name.back()) + "." : "0.9";
        const auto pick = board::PickBoardClass("QB" + model, version);
        ASSERT_TRUE(pick) << name;
        EXPECT_EQ(pick->className, name);
        int id = 0;
        std::from_chars(model.data(), model.data() + model.size(), id);
        if (name.size() > 6) id = id * 10 + (name.back() - '0');
        EXPECT_EQ(info.boardId, id) << name;
        EXPECT_EQ(pick->boardId, id) << name;
    }
}

// A board of the test: records the driver client it was built on.
class RecordingBoard final : public BoardBase {
public:
    explicit RecordingBoard(HardwareIo* io) : BoardBase(io) { ++s_built; }
    ~RecordingBoard() override { ++s_destroyed; }
    HardwareIo* Io() const { return m_pHardwareIo; }
    static inline int s_built = 0;
    static inline int s_destroyed = 0;
};

class BoardFactoryCreate : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingBoard::s_built = RecordingBoard::s_destroyed = 0;
        m_services.closeWindow = [this](const char* title) { m_events.push_back(std::string("close ") + title); };
        m_services.showMessage = [this](const std::string& text) { m_events.push_back("message " + text); };
    }

    sim::SimulatedSystem m_system;
    std::vector<std::string> m_events;
    board::FactoryServices m_services;
    const std::vector<board::BoardRegistration> m_registry = {
        {"QB5136", &board::CreateBoard<RecordingBoard>},
        {"QB5122_2", &board::CreateBoard<RecordingBoard>},
    };
};

TEST_F(BoardFactoryCreate, BuildsTheRegisteredClassOnTheDriverClientAndSetsItsId)
{
    board::BoardHolder holder;
    ASSERT_TRUE(board::CreateMainboard(holder, "QB-5122 (Kelda-1A)", "2.0", m_registry, m_services));
    ASSERT_NE(holder.m_pHardwareIo, nullptr);
    ASSERT_NE(holder.m_pBoard, nullptr);
    EXPECT_EQ(g_pBoard, holder.m_pBoard.get());
    auto& board = dynamic_cast<RecordingBoard&>(*holder.m_pBoard);
    EXPECT_EQ(board.Io(), holder.m_pHardwareIo.get());
    EXPECT_EQ(board.GetBoardId(), 51222);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_system.Host().OpenDevices(), 1u);

    holder.Release();
    EXPECT_EQ(g_pBoard, nullptr);
    EXPECT_EQ(RecordingBoard::s_destroyed, 1);
    EXPECT_EQ(m_system.Host().OpenDevices(), 0u);
}

// The application's path: the texts come from its SystemInfo (the machine's
// management-service identity), read after the driver client exists.
TEST_F(BoardFactoryCreate, ReadsTheBaseboardTextsFromTheApplicationsSystemInfo)
{
    sim::SimIdentityProviders identity(m_system.GetMachine());
    m_system.GetMachine().SetProperty("Win32_BaseBoard.Product", "QB-5136");
    m_system.GetMachine().SetProperty("Win32_BaseBoard.Version", "2.0");
    board::BoardHolder holder;
    ASSERT_TRUE(board::CreateMainboard(holder, m_registry, m_services));
    EXPECT_EQ(holder.m_pBoard->GetBoardId(), 5136);

    m_system.GetMachine().SetProperty("Win32_BaseBoard.Product", "Kelda-2B");
    board::BoardHolder other;
    EXPECT_FALSE(board::CreateMainboard(other, m_registry, m_services));
    EXPECT_EQ(other.m_pHardwareIo, nullptr);
}

struct UnsupportedCase {
    const char* product;
    const char* version;
};

// Unknown products, and rows whose class is not part of the build (the
// factory never falls through to a later row), end the same way: the
// launcher window is closed, string 205 shown and the driver client freed.
TEST_F(BoardFactoryCreate, UnsupportedBoardsCloseTheLauncherShowString205AndFreeTheDriver)
{
    const std::vector<UnsupportedCase> cases = {
        {"Kelda-2B", "1.0"},
        {"", ""},
        {"QB5122", "1.0"},         // QB5122 is not registered
        {"QB5122 QB5136", "1.0"},  // row 1 matches first; QB5136 is never reached
    };
    for (const UnsupportedCase& c : cases) {
        m_events.clear();
        board::BoardHolder holder;
        EXPECT_FALSE(board::CreateMainboard(holder, c.product, c.version, m_registry, m_services)) << c.product;
        EXPECT_EQ(m_events, (std::vector<std::string>{"close StartTunewright",
                                                      "message Tunewright does not support this mainboard!"}))
            << c.product;
        EXPECT_EQ(holder.m_pHardwareIo, nullptr);
        EXPECT_EQ(holder.m_pBoard, nullptr);
        EXPECT_EQ(g_pBoard, nullptr);
        EXPECT_EQ(m_system.Host().OpenDevices(), 0u);
    }
    EXPECT_EQ(RecordingBoard::s_built, 0);
}

TEST_F(BoardFactoryCreate, UnsupportedMessageComesFromTheStringTable)
{
    std::vector<int> loaded;
    m_services.loadString = [&loaded](int id) {
        loaded.push_back(id);
        return std::string("Dieses Mainboard wird nicht unterstützt!");
    };
    m_services.closeWindow = nullptr;  // no launcher window: the message is shown all the same
    board::BoardHolder holder;
    EXPECT_FALSE(board::CreateMainboard(holder, "QB9999", "1.0", m_registry, m_services));
    EXPECT_EQ(loaded, std::vector<int>{205});
    EXPECT_EQ(m_events, std::vector<std::string>{"message Dieses Mainboard wird nicht unterstützt!"});
}

}  // namespace
