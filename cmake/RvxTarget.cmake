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

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

set(RVX_SANITIZE "" CACHE STRING "Sanitizers for the native build: address,undefined or thread")
if(RVX_SANITIZE)
  add_compile_options(-fsanitize=${RVX_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${RVX_SANITIZE})
  if(RVX_SANITIZE MATCHES "undefined")
    # Undefined behaviour ends the test with a failure instead of a line in its output.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
