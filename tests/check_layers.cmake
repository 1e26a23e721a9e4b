cmake_minimum_required(VERSION 3.25)
# Keeps the engine's layers apart, reading the sources under SOURCE_DIR/src:
#  - src/platform/ includes nothing outside src/platform/ (it is the bottom);
#  - src/layers/ includes nothing from paint/, mask/ or filters/, which are
#    built on it;
#  - the engine state is reached only at the exported doors: engine() is
#    called in *_exports.cpp files and in src/core/ alone.
# Every breach is listed with its file, line and the offending text, so that
# whoever added it can see what to move.
set(src ${SOURCE_DIR}/src)
file(GLOB_RECURSE sources RELATIVE ${src} ${src}/*.cpp ${src}/*.h)
list(SORT sources)

set(breaches "")
set(count 0)
# Lines are read whole: the characters CMake's lists treat specially are
# swapped for control characters first and back in a report.
string(ASCII 1 semi)
string(ASCII 2 open)
string(ASCII 3 close)
foreach(rel ${sources})
  file(READ ${src}/${rel} text)
  string(REPLACE ";" "${semi}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Quoted includes name engine headers by their path under src/.
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc ${CMAKE_MATCH_1})
      if(rel MATCHES "^platform/" AND NOT inc MATCHES "^platform/")
        string(APPEND breaches "\n  src/${rel}:${number}: includes \"${inc}\": src/platform/ includes only src/platform/")
        math(EXPR count "${count} + 1")
      endif()
      if(rel MATCHES "^layers/" AND inc MATCHES "^(paint|mask|filters)/")
        string(APPEND breaches "\n  src/${rel}:${number}: includes \"${inc}\": src/layers/ includes nothing from paint/, mask/ or filters/")
        math(EXPR count "${count} + 1")
      endif()
    endif()
    # engine() outside comments.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "(^|[^A-Za-z0-9_.>])engine[ \t]*\\([ \t]*\\)" AND NOT rel MATCHES "_exports\\.cpp$"
       AND NOT rel MATCHES "^core/")
      string(STRIP "${line}" shown)
      string(REPLACE "${semi}" ";" shown "${shown}")
      string(REPLACE "${open}" "[" shown "${shown}")
      string(REPLACE "${close}" "]" shown "${shown}")
      string(APPEND breaches "\n  src/${rel}:${number}: calls engine() (`${shown}`): only *_exports.cpp and src/core/ reach the engine state, other code takes it as an argument")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()

if(count GREATER 0)
  message(FATAL_ERROR "${count} layering breach(es):${breaches}")
endif()
list(LENGTH sources checked)
message(STATUS "layering holds over ${checked} files")
