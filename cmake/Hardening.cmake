# Debian's hardening flags (those of dpkg-buildflags, with bind-now) for the
# optimised builds one ships; the sanitizer and fuzzing builds have their own
# checks, and fortification needs the optimiser. MinGW's linker knows no -z
# options: a Windows build asks for ASLR (high entropy) and DEP instead, and
# links the stack protector's library with the flag.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize" AND NOT ZOLVAR_FUZZ)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_compile_options(-fstack-protector-strong)
  if(WIN32)
    add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat
                     -Wl,--high-entropy-va)
  else()
    add_compile_options(-fstack-clash-protection)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
  endif()
  # Not hardening: the code and data nothing calls stay out of the
  # executable, a little less of it resident (bench/memory.py); on Windows,
  # where Qt is linked in whole, the larger part of Qt's (bench/RESULTS.md).
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()
