# The window icon: frame 13 of the mascot (the worm fully out), trimmed,
# centred on a 33 x 33 square and enlarged by whole pixels (x1, x2, x4, x8)
# so no size is blurred. Made once with ImageMagick:
#   convert zolvar.gif -coalesce f_%02d.png
#   convert f_13.png -trim +repage -background none -gravity center -extent 33x33 i.png
#   convert i.png -filter point -resize 264x264 -strip PNG32:zolvar-264.png
qt_add_resources(resources "icons"
  PREFIX "/icons"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/icons
  FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/icons/zolvar-33.png
    ${CMAKE_CURRENT_SOURCE_DIR}/icons/zolvar-66.png
    ${CMAKE_CURRENT_SOURCE_DIR}/icons/zolvar-132.png
    ${CMAKE_CURRENT_SOURCE_DIR}/icons/zolvar-264.png
)
