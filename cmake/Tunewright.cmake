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
  tw_unity(${target})
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# tw_test(<target> <folder relative to tests/> [EACH_ALONE [SHARED suites...]] DEPS targets...)
# EACH_ALONE: every test in a process of its own (tests that run the whole
# program, which keeps process-wide state), except, with
# TUNEWRIGHT_GROUP_TESTS, the suites named after SHARED (with their closing
# dot): tables written to run the program again and again in one process,
# whose tests share processes 16 at a time. Otherwise, with
# TUNEWRIGHT_GROUP_TESTS, up to 16 tests of a suite share a process.
function(tw_test target folder)
  cmake_parse_arguments(ARG "EACH_ALONE" "" "DEPS;SHARED" ${ARGN})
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
  tw_unity(${target})
  if(TUNEWRIGHT_GROUP_TESTS AND NOT ARG_EACH_ALONE)
    tw_grouped_tests(${target})
  elseif(TUNEWRIGHT_GROUP_TESTS AND ARG_SHARED)
    tw_grouped_tests(${target} SHARED ${ARG_SHARED})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${target})
  endif()
endfunction()

# tw_grouped_tests(<target> [SHARED suites...]): the program's tests listed
# after each link and registered with CTest in groups of up to 16 tests of one
# suite, each group one process (cmake/GroupTests.cmake); with SHARED, only
# those suites are grouped and every other test runs alone.
option(TUNEWRIGHT_GROUP_TESTS "Run up to 16 tests of a suite in one process" OFF)
function(tw_grouped_tests target)
  cmake_parse_arguments(ARG "" "" "SHARED" ${ARGN})
  list(JOIN ARG_SHARED "," shared)
  set(groups "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${groups}" -D LABEL=${target}
            -D GROUP=16 -D "SHARED=${shared}" -P ${PROJECT_SOURCE_DIR}/cmake/GroupTests.cmake
    BYPRODUCTS ${groups}
    VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE ${include}
    "if(EXISTS \"${groups}\")\n"
    "  include(\"${groups}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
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

# tw_unity(<target>): with TUNEWRIGHT_UNITY, a library or test program
# compiled eight sources to a unit. Most of a source's compile time goes to the
# Qt, GoogleTest, standard and project headers it includes, paid once per unit
# instead of once per source. Names in a source's unnamed namespace (and
# file-level using-directives) therefore reach the other sources of its unit:
# they must differ from those of every other source of the target. A fixture in
# an unnamed namespace is fine: GCC only warns about it because the unit
# includes the source.
option(TUNEWRIGHT_UNITY "Compile the libraries and test programs eight sources to a unit" OFF)
function(tw_unity target)
  if(TUNEWRIGHT_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
