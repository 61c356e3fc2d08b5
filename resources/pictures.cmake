# The help window's picture and the help button's (the help texts are
# beside their translations).
target_link_libraries(resources PUBLIC Qt6::Core)
qt_add_resources(resources "pictures"
  PREFIX "/pictures"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/pictures
  FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures/help_button.xpm
    ${CMAKE_CURRENT_SOURCE_DIR}/pictures/help_picture.xpm
)
