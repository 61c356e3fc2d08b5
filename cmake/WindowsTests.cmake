# The Windows build's tests, run under Wine (the toolchain's emulator).
include(GoogleTest)

# Wine takes seconds to start a program: each test program runs once, as
# one test, in place of one run per test case (and one more to list them).
# The arguments are those of GoogleTest's own gtest_discover_tests.
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  add_test(NAME ${target} COMMAND ${target})
  if(arg_PROPERTIES)
    set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# A static Qt links the default platform plugin into each program and no
# other, and the unit tests run on the offscreen one.
function(zolvar_import_offscreen_platform directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND target MATCHES "_tests$")
      qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zolvar_import_offscreen_platform(${subdirectory})
  endforeach()
endfunction()
