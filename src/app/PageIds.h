#pragma once

// Page dialog ids and the commands the main window carries between pages.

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

// Dialog templates and controls of the main window and the about box.
inline constexpr unsigned IDD_TUNEWRIGHT_DIALOG = 102;
inline constexpr unsigned IDD_ABOUTBOX = 173;
inline constexpr int IDC_PAGE_PLACEHOLDER = 1002;
inline constexpr int IDC_MENU_SYSTEM_INFO = 2100;
inline constexpr int IDC_MENU_MAINBOARD = 2101;
inline constexpr int IDC_MENU_CPU = 2102;
inline constexpr int IDC_MENU_MEMORY = 2103;
inline constexpr int IDC_MENU_OVERCLOCKING = 2104;
inline constexpr int IDC_MENU_OC_BASIC = 2105;
inline constexpr int IDC_MENU_OC_ADVANCED = 2106;
inline constexpr int IDC_MENU_OC_WISP = 2107;
inline constexpr int IDC_MENU_OC_PROFILE = 2108;
inline constexpr int IDC_MENU_LEAFWATT = 2109;
inline constexpr int IDC_MENU_LW_BASIC = 2110;
inline constexpr int IDC_MENU_LW_ADVANCED = 2111;
inline constexpr int IDC_MENU_LW_MAINBOARD = 2112;
inline constexpr int IDC_MENU_LW_LED = 2113;
inline constexpr int IDC_MENU_LW_MOSFET = 2114;
inline constexpr int IDC_MENU_LW_WISP = 2115;
inline constexpr int IDC_BN_MINIMIZE = 1120;
inline constexpr int IDC_BN_EXIT = 1121;
inline constexpr int IDC_BN_LOGO = 1092;
inline constexpr int IDC_BN_ABOUT = 1122;
