# Runs the scenario with velcore.dll under Wine and with the native build of
# the same sources, and requires the same lines: the same results and
# bit-identical pixels on both targets.
#   -DWINDOWS_RUN=emulator;args;velcore_scenario.exe -DDLL=velcore.dll -DNATIVE_BUILD=dir
if(NOT EXISTS ${NATIVE_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "no native build in ${NATIVE_BUILD}: configure one first (cmake --preset asan), "
                      "or point VEL_NATIVE_BUILD at another native build tree")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${NATIVE_BUILD} --target velcore velcore_scenario
                RESULT_VARIABLE rc OUTPUT_VARIABLE build_out ERROR_VARIABLE build_out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the native scenario failed:\n${build_out}")
endif()
file(GLOB native_library ${NATIVE_BUILD}/libvelcore.so)
execute_process(COMMAND ${NATIVE_BUILD}/tools/scenario/velcore_scenario ${native_library}
                RESULT_VARIABLE native_rc OUTPUT_VARIABLE native ERROR_VARIABLE native_err)
execute_process(COMMAND ${WINDOWS_RUN} ${DLL}
                RESULT_VARIABLE windows_rc OUTPUT_VARIABLE windows ERROR_VARIABLE windows_err)
string(REPLACE "\r" "" windows "${windows}")
message(STATUS "native:\n${native}")
message(STATUS "windows:\n${windows}")
if(NOT native_rc EQUAL 0 OR NOT windows_rc EQUAL 0)
  message(FATAL_ERROR "a scenario run failed (native ${native_rc}, windows ${windows_rc})\n${native_err}\n${windows_err}")
endif()
if(NOT native STREQUAL windows)
  message(FATAL_ERROR "the Windows build's results differ from the native build's")
endif()
