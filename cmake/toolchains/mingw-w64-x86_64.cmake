# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which std::thread and Qt need). Used by the Qt build and the windows preset.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZOLVAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZOLVAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOLVAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOLVAR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZOLVAR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZOLVAR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# No interprocedural register allocation: with it GCC lets a caller keep
# values in registers that its own copy of an inline or template function
# leaves alone, but on Windows the linker may keep another object's copy of
# that function (ODR-equal, compiled elsewhere), which uses them. Seen as
# Qt's random generator writing through a clobbered r9 once our code also
# instantiated std::mt19937. Qt and Zolvar are both built with this.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# Libraries and headers come from the MinGW sysroot and the prefixes given
# in CMAKE_PREFIX_PATH (the cached Qt, the cross-built giflib); programs run
# during the build are the machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${ZOLVAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
