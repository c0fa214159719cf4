#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/TunewrightApp.h"
#include "board/BoardBase.h"
#include "board/BoardText.h"
#include "boards/BoardRegistry.h"
#include "frame/Statics.h"
#include "frame/WaitCursor.h"
#include "hw/HardwareIo.h"
#include "hw/smbus/IntelSMBus.h"
#include "hw/spd/DDRSPD.h"
#include "platform/registry/Registry.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/identity/BoardIdentity.h"
#include "sim/memory/SpdEeprom.h"
#include "sim/memory/SpdImages.h"
#include "sim/profiles/DigitalPwmProfiles.h"

namespace info_test {

inline constexpr const char* kDisplayClass = "{4D36E968-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* kNetworkClass = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* kMediaClass = "{4D36E96C-E325-11CE-BFC1-08002BE10318}";

// A registry value of the simulated machine (the machine's registry stand-in).
inline void SetRegistryValue(sim::Machine& machine, const std::string& subKey, const std::string& name,
                             const std::string& text)
{
    using platform::registry::PropertySource;
    machine.SetProperty(PropertySource::PropertyKey(platform::registry::Root::LocalMachine, subKey, name), text);
}

// A class key "...\Class\{guid}\00nn" of ControlSet001 with its two values.
inline void SetClassDriver(sim::Machine& machine, const char* classGuid, int index, const std::string& description,
                           const std::string& version)
{
    const std::string key = board::Format("SYSTEM\\ControlSet001\\Control\\Class\\%s\\00%.2d", classGuid, index);
    SetRegistryValue(machine, key, "DriverDesc", description);
    SetRegistryValue(machine, key, "DriverVersion", version);
}

// A board that answers what the information pages ask: its texts, id,
// version and clocks as the test sets them, an Intel SMBus host on the
// simulated machine and, when modules answer, the SPD reader.
class TestBoard final : public BoardBase {
public:
    TestBoard(HardwareIo* io, bool withSpdReader) : BoardBase(io)
    {
        m_pSMBus = new IntelSMBus(io);
        if (withSpdReader) m_pSPD = CreateSpdReader();
    }
    std::string GetInfoString(int n) override
    {
        const auto it = texts.find(n);
        return it == texts.end() ? std::string() : it->second;
    }
    int GetBoardId() override { return boardId; }
    void SetBoardId(int id) override { boardId = id; }
    int GetBoardVersion() override { return boardVersion; }
    float GetCpuRatio() override
    {
        ++reads;
        return ratio.load();
    }
    int GetBaseClock() override
    {
        ++reads;
        return baseClock.load();
    }
    int GetCpuClock() override { return static_cast<int>(static_cast<float>(baseClock.load()) * ratio.load()); }

    std::map<int, std::string> texts;
    int boardId = 0;
    int boardVersion = 1;
    std::atomic<float> ratio{20.0f};
    std::atomic<int> baseClock{133};
    std::atomic<int> reads{0};
};

// One simulated machine with the application object on it: the board from the
// factory (a digital-PWM board) or a TestBoard, the registry values the system page
// reads, and a host window for pages.
class PageMachine {
public:
    // The factory builds boardClass on its machine profile; prepare edits the machine first.
    static std::unique_ptr<PageMachine> Factory(const std::string& boardClass,
                                                const std::function<void(sim::Machine&)>& prepare = {})
    {
        auto m = std::make_unique<PageMachine>();
        EXPECT_TRUE(sim::BuildDigitalPwmMachine(m->Machine(), boardClass, "", &m->parts));
        if (prepare) prepare(m->Machine());
        m->identity = sim::TypicalBoardIdentity(sim::Chipset::IntelP55, boardClass, "1.0");
        CTunewrightApp::Services services;
        services.boards = boards::RegisteredBoards();
        m->MakeApp(std::move(services));
        EXPECT_TRUE(m->app->CreateMainboard());
        return m;
    }

    // The factory builds boardClass on its machine profile, whatever its
    // family; a variant "<class>@<version>" also sets the board version, and
    // prepare edits the machine first. With a state folder the machine keeps
    // its chips there between runs, as the program's own machine does.
    static std::unique_ptr<PageMachine> Profile(const std::string& variant,
                                                const std::function<void(sim::Machine&)>& prepare = {},
                                                const std::string& stateFolder = {})
    {
        auto m = std::make_unique<PageMachine>();
        m->Machine().SetStateFolder(stateFolder);
        const std::size_t at = variant.find('@');
        const std::string boardClass = variant.substr(0, at);
        const std::string version = at == std::string::npos ? std::string() : variant.substr(at + 1);
        EXPECT_TRUE(sim::BuildProfile(boardClass, version, m->Machine()));
        if (prepare) prepare(m->Machine());
        CTunewrightApp::Services services;
        services.boards = boards::RegisteredBoards();
        m->MakeApp(std::move(services));
        EXPECT_TRUE(m->app->CreateMainboard());
        return m;
    }

    // The factory builds the board on the machine that build makes (a profile
    // whose parts the test sets before the board reads them).
    static std::unique_ptr<PageMachine> Built(const std::function<void(sim::Machine&)>& build)
    {
        auto m = std::make_unique<PageMachine>();
        build(m->Machine());
        CTunewrightApp::Services services;
        services.boards = boards::RegisteredBoards();
        m->MakeApp(std::move(services));
        EXPECT_TRUE(m->app->CreateMainboard());
        return m;
    }

    // A TestBoard on a machine with an Intel SMBus host, the identity, and the
    // modules that prepare attaches.
    static std::unique_ptr<PageMachine> Test(const sim::BoardIdentity& identity,
                                             const std::function<void(sim::Machine&)>& prepare = {},
                                             const std::function<void(TestBoard&)>& setup = {})
    {
        auto m = std::make_unique<PageMachine>();
        m->identity = identity;
        sim::FillBoardIdentity(m->Machine(), identity);
        sim::AttachIntelSmbusHost(m->Machine());
        bool modules = false;
        if (prepare) {
            prepare(m->Machine());
            for (std::uint8_t address = 0xA0; address <= 0xAA; address = static_cast<std::uint8_t>(address + 2))
                modules = modules || m->Machine().Smbus().FindAs<sim::RegisterFileDevice>(address) != nullptr;
        }
        CTunewrightApp::Services services;
        services.createMainboard = [modules, setup, raw = m.get()](CTunewrightApp& app) {
            app.m_pHardwareIo = std::make_unique<HardwareIo>();
            auto board = std::make_unique<TestBoard>(app.m_pHardwareIo.get(), modules);
            raw->testBoard = board.get();
            if (setup) setup(*board);
            app.m_pBoard = std::move(board);
            g_pBoard = app.m_pBoard.get();
            return true;
        };
        m->MakeApp(std::move(services));
        EXPECT_TRUE(m->app->CreateMainboard());
        return m;
    }

    ~PageMachine()
    {
        host.reset();  // pages first: their workers end before the board goes
        app.reset();
    }

    // A page of class Page created in the host window (its initialisation runs).
    template <class Page>
    Page* Open()
    {
        auto* page = new Page(nullptr);
        page->Create(host.get());
        return page;
    }

    // Opened, enabled and shown, as the main window does when it shows a page.
    template <class Page>
    Page* Show()
    {
        Page* page = Open<Page>();
        page->setEnabled(true);
        page->show();
        return page;
    }

    sim::Machine& Machine() { return system.GetMachine(); }

    void SetDriver(const char* classGuid, int index, const std::string& description, const std::string& version)
    {
        SetClassDriver(Machine(), classGuid, index, description, version);
    }

    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    sim::BoardIdentity identity;
    std::unique_ptr<CTunewrightApp> app;
    TestBoard* testBoard = nullptr;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

private:
    void MakeApp(CTunewrightApp::Services services) { app = std::make_unique<CTunewrightApp>(std::move(services)); }
};

// The text a page shows in its control id.
template <class Page>
std::string TextOf(const Page& page, int id)
{
    CLabel* label = page.Label(id);
    EXPECT_NE(label, nullptr) << "no control " << id;
    return label ? label->text().toStdString() : std::string();
}

}  // namespace info_test
