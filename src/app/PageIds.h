#pragma once

// The main window's own ids; the pages' ids and commands are the page framework's.
#include "frame/PageIds.h"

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
