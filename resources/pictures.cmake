# The help window's text and picture, and the help button's picture.
target_link_libraries(resources PUBLIC Qt6::Core)
qt_add_resources(resources "pictures"
  PREFIX "/pictures"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/pictures
  FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures/help_button.xpm
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures/help_picture.xpm
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures/help_text.txt
)
