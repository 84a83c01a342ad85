# Lays out the release folder OUTPUT/NAME and packs it into OUTPUT/NAME.FORMAT
# (zip or tar.gz). -DMODULE=<built module> -DOBJCOPY=<the target's objcopy>
# -DFILES=<a|b|...> (beside the module) -DDOCUMENTS=<a|b|...> (in docs/)
# Run by the target release_package (cmake/RvxPackage.cmake).
set(folder ${OUTPUT}/${NAME})
set(sums_name SHA256SUMS)
file(REMOVE_RECURSE ${folder} ${OUTPUT}/${NAME}.${FORMAT})
file(MAKE_DIRECTORY ${folder}/docs)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed: ${command}")
  endif()
endfunction()

# The module stripped, its debug sections and symbol table in a file of their
# own beside it; the module names that file (and its CRC) in .gnu_debuglink,
# where gdb looks for it. --strip-all rather than --strip-debug: the DLL's
# COFF symbol table (half a megabyte) serves no loader, and the debug file
# keeps it; what loading needs (exports, relocations, resources, the dynamic
# symbols) stays.
get_filename_component(module_name ${MODULE} NAME)
set(debug_name ${module_name}.debug)
run(${OBJCOPY} --only-keep-debug ${MODULE} ${folder}/${debug_name})
run(${OBJCOPY} --strip-all --add-gnu-debuglink=${debug_name} ${MODULE} ${folder}/${module_name}
    WORKING_DIRECTORY ${folder})

string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" documents "${DOCUMENTS}")
file(COPY ${files} DESTINATION ${folder})
file(COPY ${documents} DESTINATION ${folder}/docs)

# SHA-256 of every file, in the form `sha256sum -c` checks.
file(GLOB_RECURSE shipped RELATIVE ${folder} ${folder}/*)
list(SORT shipped)
set(sums "")
foreach(file IN LISTS shipped)
  file(SHA256 ${folder}/${file} hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${folder}/${sums_name} "${sums}")

if(FORMAT STREQUAL "zip")
  set(tar_flags cf)
  set(tar_format --format=zip)
else()
  set(tar_flags czf)
  set(tar_format --format=gnutar)
endif()
run(${CMAKE_COMMAND} -E tar ${tar_flags} ${OUTPUT}/${NAME}.${FORMAT} ${tar_format} ${NAME}
    WORKING_DIRECTORY ${OUTPUT})
message(STATUS "release package: ${OUTPUT}/${NAME}.${FORMAT}")
