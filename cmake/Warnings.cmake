# Warnings are errors; float arithmetic is kept literal (no contraction into
# FMA, SSE rather than x87 on 32-bit x86) so results are bit-identical on
# every target.
add_library(vel_flags INTERFACE)
target_compile_options(vel_flags INTERFACE -ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|x86_64|AMD64|amd64)$")
  target_compile_options(vel_flags INTERFACE -msse2 -mfpmath=sse)
endif()
if(VEL_SANITIZE)
  target_compile_options(vel_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vel_flags INTERFACE -fsanitize=address,undefined)
endif()
# The fuzz targets instrument the whole engine for coverage.
if(VEL_BUILD_FUZZ)
  target_compile_options(vel_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
link_libraries(vel_flags)

function(vel_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Werror)
  # GCC 12 reports -Wrestrict on std::string concatenation it has inlined
  # (a known false positive of that release); it is no signal in our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
