# Cross-build for 32-bit Windows with MinGW-w64 (i686, POSIX threads model).
# Libraries are looked up only in the prefix that scripts/windows/build-deps.sh
# fills with static builds, so the DLL depends on nothing but system DLLs;
# programs built here run under Wine through scripts/windows/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VEL_MINGW_HOST i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VEL_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEL_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VEL_MINGW_HOST}-windres)
set(CMAKE_AR ${VEL_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VEL_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")
set(VEL_OBJDUMP ${VEL_MINGW_HOST}-objdump)

get_filename_component(_vel_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT VEL_WINDOWS_DEPS)
  set(VEL_WINDOWS_DEPS "${_vel_root}/build/windows-deps/prefix")
endif()
set(VEL_WINDOWS_DEPS "${VEL_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built third-party libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH "${VEL_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${VEL_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes and winpthread are linked in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${_vel_root}/scripts/windows/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")

# OpenMP (the quantiser's) from the static runtime as well: the default find
# would pick the import library of libgomp-1.dll.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgomp.a OUTPUT_VARIABLE _vel_gomp
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(OpenMP_gomp_LIBRARY "${_vel_gomp}" CACHE FILEPATH "The static OpenMP runtime")
