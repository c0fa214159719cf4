/*
 * Checks the system information page: board, chipset, Super I/O, BIOS, video, network and sound
 * texts with their driver versions. The tests build a simulated registry of driver class keys and
 * board settings (id, version, numbered texts). They check which network adapter, sound device and
 * driver version the page picks, and which labels it hides. The page reads the shared system-info
 * object, and the 1013 toggle queries a separate connection so the shared filter survives.
 */
#include "pages/info/SystemDlg.h"

#include "InfoFixture.h"

namespace info_test {
namespace {

constexpr COLORREF kLightCyan = RGB(128, 255, 255);

// The registry of a machine whose drivers are those of its identity.
void RegisterIdentityDrivers(PageMachine& m)
{
    m.SetDriver(kDisplayClass, 0, m.identity.videoName, "8.723.0.0");
    m.SetDriver(kNetworkClass, 0, "WAN Miniport (IP)", "6.1.7600.16385");
    m.SetDriver(kNetworkClass, 7, m.identity.networkAdapters.front(), "7.12.1230.2010");
    m.SetDriver(kMediaClass, 2, m.identity.soundDevices.front(), "6.0.1.5980");
}

TEST(SystemPage, ShowsTheProfileTextsOfAFactoryBoard)
{
    auto m = PageMachine::Factory("QB5136");
    RegisterIdentityDrivers(*m);
    auto* page = m->Open<CSYSTEMDlg>();

    const std::vector<std::pair<int, std::string>> expected = {
        {1102, "QB5136"},
        {1103, "INTEL  P55"},  // the board's vendor text as it has it
        {1105, "Intel  PCH LPC Bridge"},
        {1107, "Fintek"},
        {1108, "F71889F"},
        {1119, "1.0"},
        {1127, "11"},  // the P55 host bridge's revision id
        {1109, "American Megatrends Inc."},
        {1110, "V1.0"},
        {1111, "2010 / 03 / 14"},
        {1112, "ATI Radeon HD 5700 Series"},
        {1113, "1024 MBytes"},
        {1114, "8.723.0.0"},
        {1115, "Realtek PCIe GBE Family Controller"},
        {1116, "7.12.1230.2010"},
        {1117, "Realtek High Definition Audio"},
        {1118, "6.0.1.5980"},
    };
    for (const auto& [id, text] : expected) {
        EXPECT_EQ(TextOf(*page, id), text) << id;
        EXPECT_EQ(page->Label(id)->TextColor(), kLightCyan) << id;
    }
    // Titles are bold green, while value labels are light cyan.
    for (int title : {1099, 1100, 1101, 1120, 1121}) {
        EXPECT_TRUE(page->Label(title)->font().bold());
        EXPECT_EQ(page->Label(title)->TextColor(), RGB(0, 255, 0));
    }
    EXPECT_FALSE(page->Label(1122)->isHidden());
    // Label 1119 holds the board version text but stays hidden on this board.
    EXPECT_TRUE(page->Label(1119)->isHidden());
    EXPECT_TRUE(page->HasBackground());
    EXPECT_EQ(page->RealtekShown(), 1);
    EXPECT_TRUE(page->Item<CxSkinButton>(1013)->isHidden());
}

// A test board with two network adapters, two sound devices and one display.
sim::BoardIdentity TwoAdapterIdentity()
{
    // Three adapters are listed, with the Realtek one last, so that "no filter match" falls back
    // to Realtek.
    sim::BoardIdentity identity = sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5124", "1.0");
    identity.networkAdapters = {"Intel(R) 82578DC Gigabit Network Connection", "Atheros AR8131 PCI-E Gigabit",
                                "Realtek PCIe GBE Family Controller"};
    identity.soundDevices = {"Realtek High Definition Audio", "Intel Display Audio"};
    identity.videoDriverVersion = "8.15.10.2141";
    return identity;
}

struct BoardCase {
    const char* name;
    int boardId;
    int boardVersion;
    // Board texts by number: text 38 is the adapter filter, texts 0 and 2 form the chipset line,
    // and the presence of text 37 hides the revision.
    std::map<int, std::string> texts;
    std::string adapter;         // 1115
    bool southbridgeCaption;     // 1086 shown
    bool revision;               // 1122 and 1127 shown
    std::string chipset;         // 1103
};

TEST(SystemPage, PicksTheNetworkAdapterByTheBoardsFilterAndExceptions)
{
    // The chipset line joins text 0 and text 2 with two spaces: {0 "Intel", 2 "P55"} gives "Intel
    // P55", and with neither text the line is just "  ". Boards 5124 and 5126 version 2 force
    // Atheros, board 5132 forces Intel, and any other board uses the filter.
    const std::vector<BoardCase> cases = {
        {"default filter Realtek", 5105, 1, {}, "Realtek PCIe GBE Family Controller", true, true, "  "},
        {"text 38 is the filter", 5105, 1, {{38, "Intel"}, {0, "Intel"}, {2, "P55"}},
         "Intel(R) 82578DC Gigabit Network Connection", true, true, "Intel  P55"},
        {"no match: the last adapter", 5105, 1, {{38, "Broadcom"}}, "Realtek PCIe GBE Family Controller", true, true,
         "  "},
        {"board 5124: Atheros", 5124, 1, {}, "Atheros AR8131 PCI-E Gigabit", true, true, "  "},
        {"board 5126 version 2: Atheros", 5126, 2, {}, "Atheros AR8131 PCI-E Gigabit", true, true, "  "},
        {"board 5126 version 1: filter", 5126, 1, {}, "Realtek PCIe GBE Family Controller", true, true, "  "},
        {"board 5132: Intel, no Southbridge caption", 5132, 1, {},
         "Intel(R) 82578DC Gigabit Network Connection", false, true, "  "},
        {"text 37: no revision", 5105, 1, {{37, "x"}}, "Realtek PCIe GBE Family Controller", true, false, "  "},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = PageMachine::Test(TwoAdapterIdentity(), {}, [&c](TestBoard& b) {
            b.boardId = c.boardId;
            b.boardVersion = c.boardVersion;
            b.texts = c.texts;
        });
        auto* page = m->Open<CSYSTEMDlg>();
        EXPECT_EQ(TextOf(*page, 1115), c.adapter);
        EXPECT_EQ(TextOf(*page, 1103), c.chipset);
        EXPECT_EQ(page->Label(1086)->isHidden(), !c.southbridgeCaption);
        EXPECT_FALSE(page->Label(1105)->isHidden());
        EXPECT_EQ(page->Label(1122)->isHidden(), !c.revision);
        EXPECT_EQ(page->Label(1127)->isHidden(), !c.revision);
        // The filter stays in force on the shared object.
        EXPECT_EQ(m->app->m_SystemInfo.GetNetworkAdapterName(), c.adapter);
    }
}

TEST(SystemPage, FindsDriverVersionsInTheClassKeys)
{
    // Keys are matched by whether their description contains the device name, and the three
    // classes follow different stopping rules.
    auto m = PageMachine::Test(TwoAdapterIdentity());
    const std::string video = m->identity.videoName;
    // Display: the first key whose description holds the name; keys past 0064 are never read.
    m->SetDriver(kDisplayClass, 3, "Standard VGA Graphics Adapter", "1.0");
    // Key 3 does not contain the video name and key 9 does, so the scan stops at 9 with "8.1" and
    // key 12 is never used.
    m->SetDriver(kDisplayClass, 9, video + " (Microsoft)", "8.1");
    m->SetDriver(kDisplayClass, 12, video, "8.2");
    // Network: only under 0065, so no version.
    m->SetDriver(kNetworkClass, 65, "Realtek PCIe GBE Family Controller", "7.0");
    // Media: a key naming "Realtek High Definition Audio" ends the scan.
    m->SetDriver(kMediaClass, 1, "Realtek High Definition Audio Device", "1.1");
    m->SetDriver(kMediaClass, 4, "Realtek High Definition Audio Device (copy)", "1.4");
    auto* page = m->Open<CSYSTEMDlg>();

    EXPECT_EQ(TextOf(*page, 1114), "8.1");
    EXPECT_EQ(TextOf(*page, 1116), "");
    // "Realtek High Definition Audio" inside a description stops the scan at key 1.
    EXPECT_EQ(TextOf(*page, 1118), "1.1");
    // The name label takes the matching key's description, not the identity's sound device name.
    EXPECT_EQ(TextOf(*page, 1117), "Realtek High Definition Audio Device");
}

TEST(SystemPage, AudioLookupTakesTheLastMatchUnlessAFixedDriverNameComes)
{
    struct Key {
        int index;
        const char* description;
        const char* version;
    };
    struct AudioCase {
        std::vector<Key> keys;
        std::string version;  // 1118
        std::string name;     // 1117
    };
    // The first case has two keys containing "Realtek Audio Codec"; the later one wins (1.4) and
    // the name stays the identity's. In the second case "VIA High Definition Audio" ends the scan
    // at key 6 and replaces the name, even though key 8 would match afterwards.
    const std::vector<AudioCase> cases = {
        {{{1, "Realtek Audio Codec A", "1.1"}, {4, "Realtek Audio Codec B", "1.4"}}, "1.4", "Realtek Audio Codec"},
        {{{1, "Realtek Audio Codec A", "1.1"},
          {4, "Realtek Audio Codec B", "1.4"},
          {6, "VIA High Definition Audio", "6.0"},
          {8, "Realtek Audio Codec C", "1.8"}},
         "6.0",
         "VIA High Definition Audio"},
    };
    sim::BoardIdentity identity = TwoAdapterIdentity();
    identity.soundDevices = {"Realtek Audio Codec"};
    for (const AudioCase& c : cases) {
        auto m = PageMachine::Test(identity);
        for (const Key& key : c.keys) m->SetDriver(kMediaClass, key.index, key.description, key.version);
        auto* page = m->Open<CSYSTEMDlg>();
        EXPECT_EQ(TextOf(*page, 1118), c.version);
        EXPECT_EQ(TextOf(*page, 1117), c.name);
    }
}

TEST(SystemPage, Board5126Version2ReadsTheFixedKeysAndTheManagementService)
{
    // Board 5126 version 2 reads versions from fixed keys under ControlSet002 (0028 for network,
    // 0023 for media) instead of scanning the class keys.
    auto m = PageMachine::Test(TwoAdapterIdentity(), {}, [](TestBoard& b) {
        b.boardId = 5126;
        b.boardVersion = 2;
    });
    m->SetDriver(kDisplayClass, 0, m->identity.videoName, "from the class key");
    SetRegistryValue(m->Machine(), std::string("SYSTEM\\ControlSet002\\Control\\Class\\") + kNetworkClass + "\\0028",
                     "DriverVersion", "2.1.0.8");
    SetRegistryValue(m->Machine(), std::string("SYSTEM\\ControlSet002\\Control\\Class\\") + kMediaClass + "\\0023",
                     "DriverVersion", "5.10.0.5680");
    auto* page = m->Open<CSYSTEMDlg>();
    // Video memory shows "N/A", and the video version comes from the identity's driver version
    // rather than the class key registered above.
    EXPECT_EQ(TextOf(*page, 1113), "N/A");
    EXPECT_EQ(TextOf(*page, 1114), "8.15.10.2141");
    EXPECT_EQ(TextOf(*page, 1116), "2.1.0.8");
    EXPECT_EQ(TextOf(*page, 1118), "5.10.0.5680");
    // Asked again under the exception filter "Atheros": no sound device begins
    // with it, so the last one listed.
    EXPECT_EQ(TextOf(*page, 1117), "Intel Display Audio");
}

TEST(SystemPage, BuildDateOfShortOrOddReleaseDates)
{
    // The release date is cut into year, month and day by position. Missing parts become blanks:
    // "201003" leaves the day as spaces, and "" blanks every part while keeping the separators.
    for (const auto& [date, text] : std::vector<std::pair<std::string, std::string>>{
             {"20100314000000.000000+000", "2010 / 03 / 14"}, {"201003", "2010 / 03 /   "}, {"", "     /    /   "}}) {
        sim::BoardIdentity identity = TwoAdapterIdentity();
        identity.biosReleaseDate = date;
        auto m = PageMachine::Test(identity);
        auto* page = m->Open<CSYSTEMDlg>();
        EXPECT_EQ(TextOf(*page, 1111), text) << date;
    }
}

TEST(SystemPage, ToggleButtonSwitchesBetweenTheIntelAndTheRealtekAdapter)
{
    auto m = PageMachine::Test(TwoAdapterIdentity());
    auto* page = m->Open<CSYSTEMDlg>();
    // The first 1013 switches to the Intel adapter and its version, and RealtekShown drops to 0.
    // The second 1013 switches back.
    page->SendCommand(1013);
    EXPECT_EQ(TextOf(*page, 1115), "Intel(R) 82578DC Gigabit Network Connection");
    EXPECT_EQ(TextOf(*page, 1116), "10.5.6.0");
    EXPECT_EQ(page->RealtekShown(), 0);
    // The toggle asks a connection of its own: the shared object keeps its filter.
    EXPECT_EQ(m->app->m_SystemInfo.GetNetworkAdapterName(), "Realtek PCIe GBE Family Controller");
    page->SendCommand(1013);
    EXPECT_EQ(TextOf(*page, 1115), "Realtek PCIe GBE Family Controller");
    EXPECT_EQ(TextOf(*page, 1116), "5.726.0252.2009");
    EXPECT_EQ(page->RealtekShown(), 1);
    // The spare button does nothing.
    page->SendCommand(1012);
    EXPECT_EQ(TextOf(*page, 1115), "Realtek PCIe GBE Family Controller");
}

}  // namespace
}  // namespace info_test
