# Writes the lists made from the implemented exports (the same scan as the
# export check):
#   DEF_OUTPUT    the module-definition file of velcore.dll: each export under
#                 its stdcall symbol (name@bytes). The library links with
#                 --kill-at, so the export table carries the plain names while
#                 the import library still resolves callers' decorated references.
#   NAMES_OUTPUT  the names as C string literals, one per line, for hosts that
#                 check that the library they load has every export.
#   cmake -DSOURCE_DIR=... [-DDEF_OUTPUT=...] [-DNAMES_OUTPUT=...] -P gen_export_lists.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ExportList.cmake)
vel_implemented_exports(${SOURCE_DIR} implemented)
vel_read_export_table(${SOURCE_DIR} listed)

# Rewritten only when the text changes, so that an unrelated source edit
# relinks and recompiles nothing.
function(write_if_changed path text)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

set(def "LIBRARY velcore.dll\nEXPORTS\n")
set(names "")
foreach(name ${implemented})
  if(NOT DEFINED VEL_ARG_BYTES_${name})
    message(FATAL_ERROR "implemented but not in the interface table: ${name}")
  endif()
  string(APPEND def "  ${name}@${VEL_ARG_BYTES_${name}}\n")
  string(APPEND names "\"${name}\",\n")
endforeach()
if(DEF_OUTPUT)
  write_if_changed(${DEF_OUTPUT} "${def}")
endif()
if(NAMES_OUTPUT)
  write_if_changed(${NAMES_OUTPUT} "${names}")
endif()
