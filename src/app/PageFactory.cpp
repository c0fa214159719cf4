/*
 * Holds the main window's two tables: which constructor builds the page for each dialog id, and
 * which stop function each worker-running page offers, in exit order. CreatePageObject scans the
 * first table for an id and calls its constructor. Both tables are function-local statics, built
 * once on the first call and shared after that.
 */
#include "app/PageFactory.h"

#include "app/PageIds.h"
#include "pages/info/CpuDlg.h"
#include "pages/info/PciDlg.h"
#include "pages/info/SpdDlg.h"
#include "pages/info/SystemDlg.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/power/DrMOSTempDlg.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWAdvanceDlg.h"
#include "pages/power/LWDlg.h"

const std::vector<PageClass>& PageClasses()
{
    // Sixteen rows, each with a non-null constructor; the class name is kept as text beside the
    // id, and each constructor builds its page with the given parent.
    static const std::vector<PageClass> classes = {
        {IDD_TIERDECK_PAGE, "CTierdeckDlg", [](QWidget* parent) -> TStackedPage* { return new CTierdeckDlg(parent); }},
        {IDD_SYSTEM_PAGE, "CSYSTEMDlg", [](QWidget* parent) -> TStackedPage* { return new CSYSTEMDlg(parent); }},
        {IDD_CPU_PAGE, "CCPUDlg", [](QWidget* parent) -> TStackedPage* { return new CCPUDlg(parent); }},
        {IDD_MOSFET_PAGE, "CDrMOSTempDlg", [](QWidget* parent) -> TStackedPage* { return new CDrMOSTempDlg(parent); }},
        {IDD_LED_PAGE, "CMainBoardLEDDlg", [](QWidget* parent) -> TStackedPage* { return new CMainBoardLEDDlg(parent); }},
        {IDD_LW_ADVANCE_PAGE, "CLWAdvanceDlg", [](QWidget* parent) -> TStackedPage* { return new CLWAdvanceDlg(parent); }},
        {IDD_SPD_PAGE, "CSPDDlg", [](QWidget* parent) -> TStackedPage* { return new CSPDDlg(parent); }},
        {IDD_HW_MONITOR_PAGE, "CHWMointorDlg", [](QWidget* parent) -> TStackedPage* { return new CHWMointorDlg(parent); }},
        {IDD_PCI_PAGE, "CPCIDlg", [](QWidget* parent) -> TStackedPage* { return new CPCIDlg(parent); }},
        {IDD_DDR_TIMING_PAGE, "CDDRTimmingDlg", [](QWidget* parent) -> TStackedPage* { return new CDDRTimmingDlg(parent); }},
        {IDD_LW_PAGE, "CLWDlg", [](QWidget* parent) -> TStackedPage* { return new CLWDlg(parent); }},
        {IDD_OC_WISP_DISABLE_PAGE, "COCWispDisable", [](QWidget* parent) -> TStackedPage* { return new COCWispDisable(parent); }},
        {IDD_OC_WISP_ENABLE_PAGE, "COCWispEnable", [](QWidget* parent) -> TStackedPage* { return new COCWispEnable(parent); }},
        {IDD_OC_PROFILE_PAGE, "COCProfileDlg", [](QWidget* parent) -> TStackedPage* { return new COCProfileDlg(parent); }},
        {IDD_DDR_TIMING_AMD_PAGE, "CDDRTimmingAMDDlg", [](QWidget* parent) -> TStackedPage* { return new CDDRTimmingAMDDlg(parent); }},
        {IDD_TIERDECK_AMD_PAGE, "CTierdeckAMDDlg", [](QWidget* parent) -> TStackedPage* { return new CTierdeckAMDDlg(parent); }},
    };
    return classes;
}

const std::vector<StopOperation>& ExitStopOperations()
{
    // Six entries. Each must be a static member function taking nothing, since it is stored as a
    // plain function pointer; the text is its qualified name.
    static const std::vector<StopOperation> operations = {
        {"CMainBoardLEDDlg::SuspendWorkerThreads", &CMainBoardLEDDlg::SuspendWorkerThreads},
        {"CDrMOSTempDlg::SuspendWorkerThreads", &CDrMOSTempDlg::SuspendWorkerThreads},
        {"CLWDlg::SuspendWorkerThreads", &CLWDlg::SuspendWorkerThreads},
        {"CCPUDlg::PauseRefresh", &CCPUDlg::PauseRefresh},
        {"CTierdeckDlg::SuspendWorkerThreads", &CTierdeckDlg::SuspendWorkerThreads},
        {"CHWMointorDlg::StopMonitorThread", &CHWMointorDlg::StopMonitorThread},
    };
    return operations;
}

TStackedPage* CreatePageObject(unsigned id, QWidget* parent)
{
    // A linear scan over the rows: with a duplicate id the first row wins, and a matching row with
    // no constructor gives nullptr, just as an unknown id does.
    for (const PageClass& page : PageClasses())
        if (page.id == id) return page.create ? page.create(parent) : nullptr;
    return nullptr;
}
