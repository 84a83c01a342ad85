# The module's six exports, read from the one list in include/rvx/exports.h:
# RVX_MODULE_EXPORTS holds "name@bytes" entries, RVX_EXPORT_NAMES the names a
# host looks up on this target (decorated stdcall names on Windows).
set(RVX_EXPORTS_HEADER ${PROJECT_SOURCE_DIR}/include/rvx/exports.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RVX_EXPORTS_HEADER})
file(READ ${RVX_EXPORTS_HEADER} header)
string(REGEX MATCHALL "\n *X\\([A-Za-z_][A-Za-z0-9_]*, *[0-9]+\\)" rows "${header}")
set(RVX_MODULE_EXPORTS "")
set(RVX_EXPORT_NAMES "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n *X\\(([A-Za-z0-9_]+), *([0-9]+)\\)$" "\\1@\\2" entry "${row}")
  string(REGEX REPLACE "@.*" "" name "${entry}")
  list(APPEND RVX_MODULE_EXPORTS ${entry})
  if(WIN32)
    list(APPEND RVX_EXPORT_NAMES _${entry})
  else()
    list(APPEND RVX_EXPORT_NAMES ${name})
  endif()
endforeach()
list(LENGTH RVX_MODULE_EXPORTS count)
if(NOT count EQUAL 6)
  message(FATAL_ERROR "${RVX_EXPORTS_HEADER}: RVX_MODULE_EXPORTS lists ${count} exports, not six")
endif()

# rvx_write_export_files(def_file version_script library_file): the DLL's
# .def (each decorated name an alias of the stdcall symbol) and the Linux
# version script, written only when their text changes.
function(rvx_write_export_files def_file script_file library_file)
  set(def "LIBRARY ${library_file}\nEXPORTS\n")
  set(script "{\n  global:\n")
  foreach(entry IN LISTS RVX_MODULE_EXPORTS)
    string(REGEX REPLACE "@.*" "" name "${entry}")
    string(APPEND def "    _${entry} = ${entry}\n")
    string(APPEND script "    ${name};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${def_file} CONTENT "${def}" @ONLY)
  file(CONFIGURE OUTPUT ${script_file} CONTENT "${script}" @ONLY)
endfunction()
