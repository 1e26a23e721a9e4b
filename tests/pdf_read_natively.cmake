# Runs the PDF tests of the Windows build under Wine, keeping the documents they
# write, and has the native build's tests read those documents with poppler,
# expecting what they expect of their own.
#   -DWINDOWS_RUN=emulator;args;test_io.exe -DNATIVE_BUILD=dir -DDOCUMENTS=dir
if(NOT EXISTS ${NATIVE_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "no native build in ${NATIVE_BUILD}: configure one first (cmake --preset asan), "
                      "or point VEL_NATIVE_BUILD at another native build tree")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${NATIVE_BUILD} --target test_io
                RESULT_VARIABLE rc OUTPUT_VARIABLE build_out ERROR_VARIABLE build_out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the native tests failed:\n${build_out}")
endif()
file(REMOVE_RECURSE ${DOCUMENTS})
file(MAKE_DIRECTORY ${DOCUMENTS})
execute_process(COMMAND ${CMAKE_COMMAND} -E env VEL_TEST_KEEP_PDF_DIR=${DOCUMENTS} ${WINDOWS_RUN}
                        --gtest_filter=PdfTest.*
                RESULT_VARIABLE windows_rc OUTPUT_VARIABLE windows ERROR_VARIABLE windows)
message(STATUS "windows:\n${windows}")
if(NOT windows_rc EQUAL 0)
  message(FATAL_ERROR "the Windows build's PDF tests failed (${windows_rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env VEL_TEST_READ_PDF_DIR=${DOCUMENTS} ${NATIVE_BUILD}/tests/test_io
                        --gtest_filter=PdfWrittenElsewhere.*
                RESULT_VARIABLE native_rc OUTPUT_VARIABLE native ERROR_VARIABLE native)
message(STATUS "native:\n${native}")
if(NOT native_rc EQUAL 0 OR native MATCHES "SKIPPED" OR NOT native MATCHES "PASSED.*1 test")
  message(FATAL_ERROR "the native tests did not read the Windows build's documents as their own")
endif()
