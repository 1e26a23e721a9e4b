# Writes the module-definition file of velcore.dll: every implemented export,
# under its stdcall symbol (name@bytes). The library links with --kill-at, so
# the export table carries the plain names while the import library still
# resolves callers' decorated references.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P gen_def.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExportList.cmake)
vel_implemented_exports(${SOURCE_DIR} implemented)
vel_read_export_table(${SOURCE_DIR} listed)
set(text "LIBRARY velcore.dll\nEXPORTS\n")
foreach(name ${implemented})
  if(NOT DEFINED VEL_ARG_BYTES_${name})
    message(FATAL_ERROR "implemented but not in the interface table: ${name}")
  endif()
  string(APPEND text "  ${name}@${VEL_ARG_BYTES_${name}}\n")
endforeach()
# Rewritten only when it changes, so an unrelated source edit relinks nothing.
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
