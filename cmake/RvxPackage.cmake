# The release package of this target (docs/build.md, scripts/package): the
# target release_package lays out build/<preset>/package/<name>/ and packs it
# into <name>.zip (Windows) or <name>.tar.gz (Linux). <name> carries the
# project's version, the one the version resource is made from.
if(WIN32)
  set(RVX_PACKAGE_SYSTEM windows-x86)
  set(RVX_PACKAGE_FORMAT zip)
else()
  set(RVX_PACKAGE_SYSTEM linux-${CMAKE_SYSTEM_PROCESSOR})
  set(RVX_PACKAGE_FORMAT tar.gz)
endif()
# The toolchain's own objcopy: i686-w64-mingw32-objcopy for the DLL.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "no objcopy for the release package")
endif()

get_property(RVX_PACKAGE_RESOURCES GLOBAL PROPERTY RVX_MODULE_RESOURCES)
set(RVX_PACKAGE_FILES
  ${RVX_PACKAGE_RESOURCES}
  ${PROJECT_SOURCE_DIR}/deployment/service_module.example.cfg)
set(RVX_PACKAGE_DOCUMENTS ${PROJECT_SOURCE_DIR}/docs/host-integration.md ${PROJECT_SOURCE_DIR}/docs/settings.md)
string(REPLACE ";" "|" files_arg "${RVX_PACKAGE_FILES}")
string(REPLACE ";" "|" documents_arg "${RVX_PACKAGE_DOCUMENTS}")

add_custom_target(release_package
  COMMAND ${CMAKE_COMMAND}
          -DMODULE=$<TARGET_FILE:rvx_service_module_00006>
          -DOBJCOPY=${CMAKE_OBJCOPY}
          "-DFILES=${files_arg}"
          "-DDOCUMENTS=${documents_arg}"
          -DOUTPUT=${CMAKE_BINARY_DIR}/package
          -DNAME=rvx_service_module_00006-${PROJECT_VERSION}-${RVX_PACKAGE_SYSTEM}
          -DFORMAT=${RVX_PACKAGE_FORMAT}
          -P ${CMAKE_CURRENT_LIST_DIR}/package_release.cmake
  DEPENDS rvx_service_module_00006
  VERBATIM)
