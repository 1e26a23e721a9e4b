# The Windows build's video recordings, made under Wine, read by the native
# build's reader checks (the same test program, built natively).
#   -DWINDOWS_RUN=emulator;args;test_io.exe -DNATIVE_BUILD=dir -DOUT=folder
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
execute_process(COMMAND ${CMAKE_COMMAND} -E env VEL_RECORDINGS_DIR=Z:${OUT} ${WINDOWS_RUN}
                        --gtest_filter=VideoTest.*-VideoTest.RecordingsOfAnotherBuildReadBack
                RESULT_VARIABLE windows_rc OUTPUT_VARIABLE windows ERROR_VARIABLE windows)
message(STATUS "windows:\n${windows}")
if(NOT windows_rc EQUAL 0)
  message(FATAL_ERROR "recording under Wine failed (${windows_rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env VEL_RECORDINGS_DIR=${OUT} ${NATIVE_BUILD}/tests/test_io
                        --gtest_filter=VideoTest.RecordingsOfAnotherBuildReadBack
                RESULT_VARIABLE native_rc OUTPUT_VARIABLE native ERROR_VARIABLE native)
message(STATUS "native:\n${native}")
if(NOT native_rc EQUAL 0 OR native MATCHES "SKIPPED")
  message(FATAL_ERROR "the native reader did not accept the recordings")
endif()
