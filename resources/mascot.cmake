# The mascot's animated GIF. Its text frames (mascot/frames.txt) are the
# source; tools/mascot_gif turns them into mascot/zolvar.gif, which is kept in
# the tree so that building the program needs no generator run. Tests compare
# the kept file with a fresh one; `update_mascot` writes a fresh one in place.
find_package(GIF REQUIRED)

add_executable(mascot_gif ${CMAKE_CURRENT_LIST_DIR}/tools/mascot_gif.cpp)
target_link_libraries(mascot_gif PRIVATE GIF::GIF)
target_include_directories(mascot_gif PRIVATE ${PROJECT_SOURCE_DIR})

set(ZOLVAR_MASCOT_FRAMES ${CMAKE_CURRENT_LIST_DIR}/mascot/frames.txt)
set(ZOLVAR_MASCOT_GIF ${CMAKE_CURRENT_LIST_DIR}/mascot/zolvar.gif CACHE INTERNAL "")
set(ZOLVAR_MASCOT_FRESH_GIF ${CMAKE_CURRENT_BINARY_DIR}/mascot/zolvar.gif CACHE INTERNAL "")

add_custom_command(
  OUTPUT ${ZOLVAR_MASCOT_FRESH_GIF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/mascot
  COMMAND mascot_gif ${ZOLVAR_MASCOT_FRAMES} ${ZOLVAR_MASCOT_FRESH_GIF}
  DEPENDS mascot_gif ${ZOLVAR_MASCOT_FRAMES}
  COMMENT "Generating the mascot GIF for comparison"
  VERBATIM)
add_custom_target(mascot_fresh_gif DEPENDS ${ZOLVAR_MASCOT_FRESH_GIF})

add_custom_target(update_mascot
  COMMAND mascot_gif ${ZOLVAR_MASCOT_FRAMES} ${ZOLVAR_MASCOT_GIF}
  DEPENDS mascot_gif ${ZOLVAR_MASCOT_FRAMES}
  COMMENT "Writing resources/mascot/zolvar.gif from its frames"
  VERBATIM)

qt_add_resources(resources "mascot"
  PREFIX "/mascot"
  BASE ${CMAKE_CURRENT_LIST_DIR}/mascot
  FILES ${ZOLVAR_MASCOT_GIF})
