# Instruction-set variants: a source file named *_sse2.cpp, *_sse41.cpp or
# *_avx2.cpp is compiled for that instruction set and no other file is, so the
# engine runs on the baseline processor and picks a variant at run time
# (platform/cpu.h). FMA is never enabled: a fused multiply-add rounds once
# where the reference rounds twice, and every variant must give its
# reference's bits. On 32-bit Windows the stack is only 4-byte aligned on
# entry and GCC does not realign it for 32-byte spills by itself, so the AVX2
# files realign it in every function.
function(vel_apply_isa_flags sources)
  set(x86 FALSE)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|x86_64|AMD64|amd64)$")
    set(x86 TRUE)
  endif()
  foreach(source ${sources})
    set(flags "")
    if(source MATCHES "_sse2\\.cpp$")
      set(flags -msse2)
    elseif(source MATCHES "_sse41\\.cpp$")
      set(flags -msse4.1)
    elseif(source MATCHES "_avx2\\.cpp$")
      set(flags -mavx2 -mno-fma)
      if(WIN32)
        list(APPEND flags -mstackrealign)
      endif()
    else()
      continue()
    endif()
    # Elsewhere the variant files compile to nothing (they test the
    # architecture themselves) and the scalar forms are used.
    if(x86)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${flags})
    endif()
  endforeach()
endfunction()
