# Install and package Zolvar as one portable folder: the program, its icon,
# its desktop entry and the README side by side. The program keeps its
# settings file beside itself, so the folder must stay writable by its user.
# Qt comes from the system's packages and is not copied in.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/opt/zolvar" CACHE PATH "Folder Zolvar is installed into" FORCE)
endif()

install(TARGETS zolvar RUNTIME DESTINATION . COMPONENT zolvar)
install(FILES
    ${PROJECT_SOURCE_DIR}/packaging/zolvar.desktop
    ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION . COMPONENT zolvar)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zolvar-264.png
  DESTINATION . RENAME zolvar.png COMPONENT zolvar)
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION docs COMPONENT zolvar)

set(CPACK_GENERATOR "TGZ")
set(CPACK_PACKAGE_NAME "zolvar")
set(CPACK_PACKAGE_VENDOR "Zolvar")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Compte à rebours jusqu'au jour J")
set(CPACK_PACKAGE_FILE_NAME "zolvar-${PROJECT_VERSION}-Linux")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL zolvar)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
