# The Qt user interface: our stand-ins for the toolkit's dialogs (platform/ui,
# platform/net), the page frame and controls (frame/), the pages (pages/), the
# version check (update/) and the application (app/), as one library, plus the
# `tunewright` executable.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Xml Multimedia DBus)

file(GLOB_RECURSE tw_ui_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/ui/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/net/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/frame/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/update/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
list(FILTER tw_ui_sources EXCLUDE REGEX "/app/main\\.cpp$")
file(GLOB_RECURSE tw_ui_headers CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/ui/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/platform/net/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/frame/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/update/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/app/*.h)

add_library(tw_ui STATIC ${tw_ui_sources} ${tw_ui_headers})
set_target_properties(tw_ui PROPERTIES AUTOMOC ON)
tw_unity(tw_ui)
target_include_directories(tw_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tw_ui PUBLIC Qt6::Widgets Qt6::Network Qt6::Xml Qt6::Multimedia Qt6::DBus)
# On an X desktop a window's place is asked of the X server itself, which
# knows where the window manager put the window before Qt hears of it (the
# desktop test reads the X server through it too).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(TW_XCB QUIET IMPORTED_TARGET GLOBAL xcb)
endif()
if(TW_XCB_FOUND)
  target_link_libraries(tw_ui PRIVATE PkgConfig::TW_XCB)
  target_compile_definitions(tw_ui PRIVATE TUNEWRIGHT_WITH_XCB=1)
endif()
foreach(dep tw_boards tw_board tw_machine tw_sim tw_hw tw_platform)
  if(TARGET ${dep})
    target_link_libraries(tw_ui PUBLIC ${dep})
  endif()
endforeach()
if(TARGET tw_skins)
  add_dependencies(tw_ui tw_skins)
endif()
# Assets of a build tree: the skin generator's output beside the executable.
target_compile_definitions(tw_platform PRIVATE TUNEWRIGHT_BUILD_DATA_DIR="${CMAKE_BINARY_DIR}/bin")

add_executable(tunewright ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(tunewright PRIVATE tw_ui)
tw_fixed_address(tunewright)  # the application tests start it many times
set_target_properties(tunewright PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
install(TARGETS tunewright RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Image DESTINATION share/tunewright OPTIONAL)
install(FILES ${CMAKE_BINARY_DIR}/bin/SOUND.wav DESTINATION share/tunewright OPTIONAL)
