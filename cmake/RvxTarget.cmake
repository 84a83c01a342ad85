# Per-target compiler and linker settings shared by every binary.
if(WIN32)
  # Every binary carries its own runtime: it needs only system DLLs and its peers.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
  set(RVX_PLATFORM_DIR win32)
else()
  set(CMAKE_CXX_VISIBILITY_PRESET hidden)
  set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
  set(CMAKE_BUILD_RPATH "$ORIGIN")
  set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
  set(RVX_PLATFORM_DIR posix)
  # GNU-unique symbols (from inline statics such as make_shared's) make
  # glibc keep a library loaded after dlclose.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fno-gnu-unique)
  endif()
endif()

# Warnings, and warnings as errors, for the project's own targets only (not
# GoogleTest's sources): rvx_apply_warnings() gives them to each, once all
# folders are added. -DRVX_WERROR=OFF keeps them warnings, for a local try.
option(RVX_WERROR "Compiler warnings are errors in the project's own targets" ON)
set(RVX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

set(RVX_SANITIZE "" CACHE STRING "Sanitizers for the native build: address,undefined or thread")
if(RVX_SANITIZE)
  add_compile_options(-fsanitize=${RVX_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${RVX_SANITIZE})
  if(RVX_SANITIZE MATCHES "undefined")
    # Undefined behaviour ends the test with a failure instead of a line in its output.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# A host process that unloads the module unloads the companions the module
# imported with it; LeakSanitizer then reads the memory they held as leaked
# (their globals are gone) and, with their detached threads, may abort at
# exit. The tests of such whole hosts (the example host, the console's
# installed mode) run without the leak check; every other test keeps it.
function(rvx_without_leak_check)
  if(RVX_SANITIZE MATCHES "address")
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endfunction()

# The targets built from the repository's own folders, GoogleTest's left out.
function(rvx_project_targets out)
  set(found "")
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${dir})
    if(path MATCHES "^\\.\\./" OR path STREQUAL "")
      continue()  # another project's sources (GoogleTest) or the root
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "INTERFACE_LIBRARY|UTILITY")
        list(APPEND found ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The top-level folder a target of the repository is defined in.
function(rvx_target_folder target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" folder "${path}")
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# Gives every project target RVX_WARNINGS, as errors when RVX_WERROR is on;
# called once, after all folders are added.
function(rvx_apply_warnings)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  set(flags ${RVX_WARNINGS})
  if(RVX_WERROR)
    list(APPEND flags -Werror)
  endif()
  rvx_project_targets(targets)
  foreach(target IN LISTS targets)
    target_compile_options(${target} PRIVATE ${flags})
  endforeach()
endfunction()
