# Files that the Windows build's tests write under Wine, read by the same tests
# built natively, with the native readers and the same expectations.
#   -DWINDOWS_RUN=emulator;args;test_io.exe -DNATIVE_BUILD=dir -DOUT=folder
#   -DVARIABLE=name -DWRITE=gtest-filter -DREAD=gtest-filter
# VARIABLE names the folder to both runs; WRITE selects the tests that write
# there under Wine, READ the native tests that read it.
if(NOT EXISTS ${NATIVE_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "no native build in ${NATIVE_BUILD}: configure one first (cmake --preset asan), "
                      "or point VEL_NATIVE_BUILD at another native build tree")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${NATIVE_BUILD} --target test_io
                RESULT_VARIABLE rc OUTPUT_VARIABLE build_out ERROR_VARIABLE build_out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the native test_io failed:\n${build_out}")
endif()
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# Wine sees the folder on its drive Z:.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${VARIABLE}=Z:${OUT} ${WINDOWS_RUN} --gtest_filter=${WRITE}
                RESULT_VARIABLE windows_rc OUTPUT_VARIABLE windows ERROR_VARIABLE windows)
message(STATUS "windows:\n${windows}")
if(NOT windows_rc EQUAL 0)
  message(FATAL_ERROR "the writing tests failed under Wine (${windows_rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${VARIABLE}=${OUT} ${NATIVE_BUILD}/tests/test_io
                        --gtest_filter=${READ}
                RESULT_VARIABLE native_rc OUTPUT_VARIABLE native ERROR_VARIABLE native)
message(STATUS "native:\n${native}")
if(NOT native_rc EQUAL 0 OR native MATCHES "SKIPPED" OR NOT native MATCHES "PASSED  \\] [1-9]")
  message(FATAL_ERROR "the native readers did not accept the files written under Wine")
endif()
