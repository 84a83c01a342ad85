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
function(rvx_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${RVX_BIN_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_COST} LABELS "${T_LABELS}")
endfunction()
