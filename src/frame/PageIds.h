#pragma once

// Page dialog ids and the commands the main window carries between pages:
// the page framework's, shared by the pages and the main window.

// Pages (dialog template ids).
inline constexpr unsigned IDD_TIERDECK_PAGE = 129;
inline constexpr unsigned IDD_SYSTEM_PAGE = 130;
inline constexpr unsigned IDD_CPU_PAGE = 131;
inline constexpr unsigned IDD_MOSFET_PAGE = 132;
inline constexpr unsigned IDD_LED_PAGE = 133;
inline constexpr unsigned IDD_LW_ADVANCE_PAGE = 134;
inline constexpr unsigned IDD_SPD_PAGE = 135;
inline constexpr unsigned IDD_HW_MONITOR_PAGE = 136;
inline constexpr unsigned IDD_PCI_PAGE = 137;
inline constexpr unsigned IDD_DDR_TIMING_PAGE = 138;
inline constexpr unsigned IDD_LW_PAGE = 139;
inline constexpr unsigned IDD_OC_WISP_DISABLE_PAGE = 185;
inline constexpr unsigned IDD_OC_WISP_ENABLE_PAGE = 186;
inline constexpr unsigned IDD_OC_PROFILE_PAGE = 204;
inline constexpr unsigned IDD_DDR_TIMING_AMD_PAGE = 205;
inline constexpr unsigned IDD_TIERDECK_AMD_PAGE = 206;

// Commands (sent synchronously, second parameter 0).
inline constexpr int ID_PAGE_ENTERED = 32769;
inline constexpr int ID_MOSFET_SELECTED_FIRST = 36865;  // + k, k 0..9: MOSFET page -> main window
inline constexpr int ID_LED_SELECTED_FIRST = 36875;     // + k: LED page <-> main window
inline constexpr int ID_MOSFET_CLEAR_FIRST = 36885;     // + k: main window -> MOSFET page
inline constexpr int ID_LW_MODE_DEFAULT = 36895;
inline constexpr int ID_LW_MODE_OPTIMIZE = 36896;
inline constexpr int ID_LW_MODE_MAX = 36897;
inline constexpr int ID_LED_REFRESH = 36898;
inline constexpr int ID_SHOW_OC_WISP_ENABLE = 36899;
inline constexpr int ID_SHOW_OC_WISP_DISABLE = 36900;
inline constexpr int kChipCount = 10;
