# GoogleTest on both targets: the system's for the native build, built from
# the shipped sources with the cross compiler for Windows.
set(RVX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources, built for the cross target")
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${RVX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

# rvx_add_test(name SOURCES ... LIBS ...): one test program, its cases
# discovered at test time so each case runs in a process of its own.
# COST (seconds a case takes, about): ctest starts costlier cases first, so a
# long one runs beside the others instead of alone at the end. ctest keeps
# each case's last time once it has one; COST orders a first run.
# SUITE_COSTS (suite seconds ...): where a program runs a process per suite
# (below), the seconds of its long suites, in place of COST.
# The programs below: in the Windows build each GoogleTest suite of the
# program runs in one process (a test named program.Suite), as under Wine a
# process start costs about 0.08 s, most of a small case's time. Only
# programs whose every suite passes so on both targets (no per-process state
# between cases; the module fixtures let the package folder be fixed afresh
# by each case, ForgetPackageFolder); natively each case keeps a process of
# its own. Some of their suites leave state behind for the suites after them
# (a debug console kept for good, a lab file named), so they do not run
# whole. The reliability programs stay a process per case: their cases are
# long and few.
set(RVX_SUITE_PER_PROCESS_PROGRAMS
  behaviour_tests binary_tests connections_tests console_tests formats_tests lab_tests progress_tests)
# The programs below run whole, all their cases in one process (a test named
# program.Whole), in the Windows build: programs of short cases that passed
# so on both targets. A case added to one must pass beside all the others.
set(RVX_WHOLE_PROGRAMS
  host_tests module_tests platform_tests product_ext_tests product_tests progress_alloc_tests values_tests)
set(RVX_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/RvxSuiteTests.cmake)
set(RVX_SUITE_TIMEOUT 600)

function(rvx_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;COST" "SOURCES;LIBS;LABELS;SUITE_COSTS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING AND name IN_LIST RVX_WHOLE_PROGRAMS)
    rvx_add_whole_test(${name} "${T_COST}" "${T_LABELS}")
    return()
  endif()
  if(CMAKE_CROSSCOMPILING AND name IN_LIST RVX_SUITE_PER_PROCESS_PROGRAMS)
    rvx_add_suite_tests(${name} "${T_COST}" "${T_LABELS}" "${T_SUITE_COSTS}")
    return()
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${RVX_BIN_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_COST} LABELS "${T_LABELS}")
endfunction()

# One test that runs every case of `name` in one process.
function(rvx_add_whole_test name cost labels)
  add_test(NAME ${name}.Whole COMMAND ${name} WORKING_DIRECTORY ${RVX_BIN_DIR})
  set_tests_properties(${name}.Whole PROPERTIES TIMEOUT ${RVX_SUITE_TIMEOUT} COST ${cost})
  if(labels)
    set_tests_properties(${name}.Whole PROPERTIES LABELS "${labels}")
  endif()
endfunction()

# One test per GoogleTest suite of `name`, listed when ctest runs (as
# gtest_discover_tests' PRE_TEST mode does) by RvxSuiteTests.cmake.
function(rvx_add_suite_tests name cost labels suite_costs)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  file(GENERATE OUTPUT "${base}_suites_include.cmake" CONTENT "set(RVX_SUITE_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(RVX_SUITE_EMULATOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(RVX_SUITE_PREFIX [==[${name}.]==])
set(RVX_SUITE_CMAKE [==[${CMAKE_COMMAND}]==])
set(RVX_SUITE_LIST [==[${base}_suites.cmake]==])
set(RVX_SUITE_WORKING_DIRECTORY [==[${RVX_BIN_DIR}]==])
set(RVX_SUITE_TIMEOUT ${RVX_SUITE_TIMEOUT})
set(RVX_SUITE_COST ${cost})
set(RVX_SUITE_COSTS [==[${suite_costs}]==])
set(RVX_SUITE_SETTINGS [==[${base}_suites_include.cmake]==])
set(RVX_SUITE_LABELS [==[${labels}]==])
include([==[${RVX_SUITE_TESTS_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_include.cmake")
endfunction()
