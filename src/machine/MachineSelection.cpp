#include "machine/MachineSelection.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/cpuid/Cpuid.h"
#include "platform/driver/linux/HelperDriverHost.h"
#include "platform/process/FolderRule.h"
#include "platform/process/Folders.h"
#include "platform/process/SingleInstance.h"
#include "platform/wmi/linux/LinuxWmi.h"
#include "sim/ChipStateFile.h"
#include "sim/Profiles.h"
#include "sim/profiles/DigitalPwmProfiles.h"
#include "sim/SimDriver.h"

namespace machine {

namespace {

void (*g_fatal)(const std::string& text) = nullptr;

// A fatal start-up message on a simulated machine ends the program as on real hardware.
void SimulatedFatal(const std::string& text)
{
    std::cerr << "tunewright: " << text << '\n';
    if (g_fatal) g_fatal(text);
    std::exit(0);
}

// Where a simulated machine keeps its CMOS, chips and lock between runs; a
// folder the folder rule refuses keeps nothing, and so does one that cannot be
// written (a read-only mount): the machine's state is kept by writing it.
platform::process::FolderChoice StateFolder(const std::string& boardClass)
{
    platform::process::FolderChoice choice = platform::process::ChooseFolderBelow(
        platform::process::ChooseStateFolder(), (std::filesystem::path("machines") / boardClass).string());
    if (choice.refusal.empty()) choice.refusal = platform::process::WriteRefusal(choice.path);
    return choice;
}

// The machine's build ("<board class>@<version text>") names its kept chip
// state in chips.bin, whose texts hold at most sim::kChipStateMaxText bytes.
std::string VersionTooLongText(const SelectionRequest& request)
{
    const std::size_t build = request.boardClass.size() + 1 + request.versionText.size();
    if (build <= sim::kChipStateMaxText) return {};
    return "The board version text named by TUNEWRIGHT_MACHINE is " + std::to_string(request.versionText.size()) +
           " bytes long; a simulated " + request.boardClass + " takes one of at most " +
           std::to_string(sim::kChipStateMaxText - request.boardClass.size() - 1) + " bytes.";
}

// Why request names no machine ("" when it names one).
std::string RequestError(const SelectionRequest& request)
{
    if (request.realHardware) return {};
    const auto names = sim::ProfileNames();
    if (std::find(names.begin(), names.end(), request.boardClass) == names.end())
        return UnknownMachineText(request.boardClass);
    return VersionTooLongText(request);
}

// The machine the program's environment names; the program only counts requests.
SelectionRequest ProgramRequest()
{
    SelectionRequest request = ParseMachineVariable(std::getenv("TUNEWRIGHT_MACHINE"));
    request.keepRequestTrace = false;
    return request;
}

class SimulatedSelection final : public MachineSelection {
public:
    explicit SimulatedSelection(const SelectionRequest& request)
        : m_system(sim::SimulatedSystem::Time::Real,
                   sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true}),
          m_name(request.boardClass),
          m_stateFolder(StateFolder(request.boardClass))
    {
        if (m_stateFolder.InUse().empty()) m_system.GetMachine().KeepStateForTheRunOnly();
        else m_system.GetMachine().SetStateFolder(m_stateFolder.InUse());
        m_system.GetMachine().GetTrace().SetRecording(request.keepRequestTrace);
        m_system.Host().SetFatalHandler(&SimulatedFatal);
    }
    bool Build(const SelectionRequest& request)
    {
        sim::Machine& machine = m_system.GetMachine();
        if (!sim::BuildProfile(request.boardClass, request.versionText, machine)) return false;
        // The switch reads bit 0 of port 0x50F, low while on.
        if (request.switchOn && machine.PortMapped(0x50F))
            machine.MapPorts(0x50F, 0x50F, std::make_shared<sim::StrapPort>(0x00));
        return true;
    }
    bool Simulated() const override { return true; }
    std::string Description() const override { return "simulated " + m_name; }
    sim::Machine* SimulatedMachine() override { return &m_system.GetMachine(); }
    platform::process::FolderChoice StateFolderChoice() const override { return m_stateFolder; }

private:
    sim::SimulatedSystem m_system;
    std::string m_name;
    platform::process::FolderChoice m_stateFolder;
};

class RealSelection final : public MachineSelection {
public:
    explicit RealSelection(void (*fatal)(const std::string&))
        : m_host(platform::driver::linux_backend::RealHardwareLaunch(), fatal), m_scope(m_host.Platform())
    {
    }
    bool Simulated() const override { return false; }
    std::string Description() const override { return "real hardware"; }
    bool LockHeldByDriver() const override { return true; }
    platform::process::SingleInstance::Result TakeDriverLock(std::string& detail) override
    {
        return DriverLockResult(m_host, detail);
    }
    void OnDriverLost(std::function<void(const std::string& text)> handler) override
    {
        m_host.SetLostHandler(std::move(handler));
    }

private:
    platform::driver::linux_backend::HelperDriverHost m_host;
    platform::driver::ScopedDriverPlatform m_scope;
    // The machine's identity: DMI and PCI through sysfs, the processor's own CPUID.
    platform::wmi::LinuxWmiProvider m_wmi;
    platform::wmi::ScopedWmiProvider m_wmiScope{m_wmi};
    platform::cpuid::NativeCpuid m_cpuid;
    platform::cpuid::ScopedCpuid m_cpuidScope{m_cpuid};
};

}  // namespace

platform::process::SingleInstance::Result DriverLockResult(platform::driver::linux_backend::HelperDriverHost& host,
                                                           std::string& detail)
{
    using platform::driver::channel::HelloStatus;
    using Result = platform::process::SingleInstance::Result;
    detail.clear();
    if (host.Start()) return Result::First;
    switch (host.Status()) {
    case HelloStatus::AlreadyRunning: return Result::AlreadyRunning;
    case HelloStatus::LockFailed: detail = host.LoadFailure(); return Result::CannotCreate;
    default: return Result::First;  // the driver load says why
    }
}

std::string UnknownMachineText(const std::string& boardClass)
{
    std::string text = "There is no simulated machine for the board class \"" + boardClass +
                       "\" named by TUNEWRIGHT_MACHINE.";
    const auto names = sim::ProfileNames();
    if (names.empty()) return text;
    text += "\nBoard classes with a simulated machine:";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? " " : ", ") + names[i];
    text += ".\nUnset TUNEWRIGHT_MACHINE to run on this computer's own hardware.";
    return text;
}

SelectionRequest ParseMachineVariable(const char* value)
{
    SelectionRequest request;
    // Only an unset variable means this computer's own chips; a set one, even
    // empty, asks for a simulated machine.
    request.realHardware = value == nullptr;
    if (!value) return request;
    std::string text = value;
    constexpr std::string_view kSwitchOn = "+switch-on";
    if (text.size() >= kSwitchOn.size() && text.compare(text.size() - kSwitchOn.size(), kSwitchOn.size(), kSwitchOn) == 0) {
        request.switchOn = true;
        text.resize(text.size() - kSwitchOn.size());
    }
    if (const auto at = text.find('@'); at != std::string::npos) {
        request.versionText = text.substr(at + 1);
        text.resize(at);
    }
    request.boardClass = text;
    return request;
}

std::unique_ptr<MachineSelection> SelectMachine(const SelectionRequest& request, std::string& error,
                                                void (*fatal)(const std::string& text))
{
    if (request.realHardware) return std::make_unique<RealSelection>(fatal);
    if (error = RequestError(request); !error.empty()) return nullptr;
    g_fatal = fatal;
    auto selection = std::make_unique<SimulatedSelection>(request);
    if (!selection->Build(request)) {
        error = UnknownMachineText(request.boardClass);
        return nullptr;
    }
    return selection;
}

std::unique_ptr<MachineSelection> SelectMachineFromEnvironment(std::string& error,
                                                               void (*fatal)(const std::string& text))
{
    return SelectMachine(ProgramRequest(), error, fatal);
}

std::string InstanceLockPath(const SelectionRequest& request)
{
    // The real hardware's lock is the driver helper's to take.
    if (request.realHardware) return {};
    // Beside the machine's kept state: the instances that share its chips share the lock.
    const std::string folder = StateFolder(request.boardClass).InUse();
    return folder.empty() ? std::string() : (std::filesystem::path(folder) / "Tunewright.lock").string();
}

HeldMachine::HeldMachine(std::unique_ptr<platform::process::SingleInstance> instance) : m_instance(std::move(instance))
{
}

HeldMachine::~HeldMachine()
{
    // The machine's last save lands before the lock goes.
    m_selection.reset();
    m_instance.reset();
}

std::unique_ptr<HeldMachine> HoldMachine(const SelectionRequest& request, std::string& error,
                                         void (*fatal)(const std::string& text))
{
    if (error = RequestError(request); !error.empty()) return nullptr;
    using platform::process::SingleInstance;
    const std::string lockPath = InstanceLockPath(request);
    auto held = std::make_unique<HeldMachine>(lockPath.empty() ? nullptr : std::make_unique<SingleInstance>(lockPath));
    if (held->Instance() && held->Instance()->GetResult() != SingleInstance::Result::First) return held;
    held->m_selection = SelectMachine(request, error, fatal);
    if (!held->m_selection) return nullptr;
    return held;
}

std::unique_ptr<HeldMachine> HoldMachineFromEnvironment(std::string& error, void (*fatal)(const std::string& text))
{
    return HoldMachine(ProgramRequest(), error, fatal);
}

}  // namespace machine
