# The window icon: frame 13 of the mascot (the worm fully out), trimmed and
# centred on a 33 x 33 square. Made once with ImageMagick:
#   convert zolvar.gif -coalesce f_%02d.png
#   convert f_13.png -trim +repage -background none -gravity center -extent 33x33 \
#     -strip PNG32:zolvar-33.png
# tools/icon_pixels turns it, at build time, into the pixels of each size
# below, built into the program: nothing is decoded or scaled at start.
# The sizes are those window managers draw in title bars, task bars and
# window switchers.
set(ZOLVAR_ICON_SIDES 16 32 48)

add_executable(icon_pixels ${CMAKE_CURRENT_LIST_DIR}/tools/icon_pixels.cpp)
target_link_libraries(icon_pixels PRIVATE Qt6::Gui)

set(ZOLVAR_ICON_PIXELS ${CMAKE_CURRENT_BINARY_DIR}/IconPixels.cpp)
# Windows shows the executable's own icon (app/zolvar.rc.in) in Explorer.
set(ZOLVAR_ICON_ICO ${CMAKE_CURRENT_BINARY_DIR}/zolvar.ico CACHE INTERNAL "")
# In a cross build the tool runs under CMAKE_CROSSCOMPILING_EMULATOR.
add_custom_command(
  OUTPUT ${ZOLVAR_ICON_PIXELS} ${ZOLVAR_ICON_ICO}
  # A tool of the build: the sanitizer builds' leak report is not ours.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:icon_pixels>
          ${CMAKE_CURRENT_LIST_DIR}/icons/zolvar-33.png
          ${ZOLVAR_ICON_PIXELS} --ico=${ZOLVAR_ICON_ICO} ${ZOLVAR_ICON_SIDES}
  DEPENDS icon_pixels ${CMAKE_CURRENT_LIST_DIR}/icons/zolvar-33.png
  COMMENT "Writing the window icon's pixels"
  VERBATIM)
target_sources(resources PRIVATE ${ZOLVAR_ICON_PIXELS})
