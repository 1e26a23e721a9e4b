# The exports the sources implement, and their argument sizes, shared by the
# export check and the Windows module-definition file.

# Sorted names of every export implemented under src/: each is defined on a
# line that starts `extern "C" VEL_API ... NAME(`.
function(vel_implemented_exports source_dir out_var)
  file(GLOB_RECURSE sources ${source_dir}/src/*.cpp)
  set(implemented "")
  foreach(src ${sources})
    file(STRINGS ${src} lines REGEX "^extern \"C\" VEL_API ")
    foreach(line ${lines})
      string(REGEX MATCH "(VEL_[A-Za-z0-9_]+|BankAdrs)\\(" hit "${line}")
      string(REPLACE "(" "" hit "${hit}")
      if(hit)
        list(APPEND implemented ${hit})
      endif()
    endforeach()
  endforeach()
  list(SORT implemented)
  set(${out_var} ${implemented} PARENT_SCOPE)
endfunction()

# Reads the interface table: sets `out_var` to the listed names and, for each
# NAME, VEL_ARG_BYTES_NAME to the bytes its arguments take on the 32-bit stack
# (what stdcall decorates the symbol with): 8 for a double or a 64-bit integer,
# 4 for anything else.
function(vel_read_export_table source_dir out_var)
  file(STRINGS ${source_dir}/abi/exports.tsv table)
  list(REMOVE_AT table 0)
  set(listed "")
  foreach(row ${table})
    string(REPLACE "\t" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 2 params)
    list(APPEND listed ${name})
    set(bytes 0)
    if(NOT params STREQUAL "void")
      string(REPLACE "," ";" args "${params}")
      foreach(arg ${args})
        if(arg MATCHES "^ *(double|int64_t|uint64_t) ")
          math(EXPR bytes "${bytes} + 8")
        else()
          math(EXPR bytes "${bytes} + 4")
        endif()
      endforeach()
    endif()
    set(VEL_ARG_BYTES_${name} ${bytes} PARENT_SCOPE)
  endforeach()
  set(${out_var} ${listed} PARENT_SCOPE)
endfunction()

# A build rule that writes one of the lists of gen_export_lists.cmake (KIND is
# DEF_OUTPUT or NAMES_OUTPUT) to `path` again whenever a source changes.
function(vel_export_list_rule kind path comment)
  add_custom_command(
    OUTPUT ${path}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -D${kind}=${path}
            -P ${PROJECT_SOURCE_DIR}/cmake/gen_export_lists.cmake
    DEPENDS ${VEL_SOURCES} ${PROJECT_SOURCE_DIR}/abi/exports.tsv ${PROJECT_SOURCE_DIR}/cmake/gen_export_lists.cmake
            ${PROJECT_SOURCE_DIR}/cmake/ExportList.cmake
    COMMENT "${comment}")
endfunction()
