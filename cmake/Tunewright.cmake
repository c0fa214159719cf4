# Helpers shared by the source and test trees. Every library is one folder of
# sources picked up by glob, so adding a file needs no edit here.

# tw_library(<target> <folder relative to src/> [DEPS targets...] [EXCLUDE regex])
function(tw_library target folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# tw_test(<target> <folder relative to tests/> DEPS targets...)
function(tw_test target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE TUNEWRIGHT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      target_link_libraries(${target} PRIVATE ${dep})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest_main)
  tw_fixed_address(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${target})
endfunction()

# tw_fixed_address(<target>): with AddressSanitizer, an executable linked at a
# fixed address. A position-independent one has millions of relocations to
# apply (every sanitizer check's data holds pointers), which costs each start
# of a test process a second or more; at a fixed address there are none. The
# sources stay position independent, as Qt requires.
function(tw_fixed_address target)
  if(TUNEWRIGHT_SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()
