# Debian's hardening flags (those of dpkg-buildflags, with bind-now) for the
# optimised builds one ships; the sanitizer and fuzzing builds have their own
# checks, and fortification needs the optimiser.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize" AND NOT ZOLVAR_FUZZ)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
