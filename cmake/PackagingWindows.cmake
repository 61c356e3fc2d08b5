# The Windows archive: zolvar.exe alone at its top, which keeps its settings
# file beside itself wherever it is unpacked (the user's %APPDATA% once it is
# copied under the program files).
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT zolvar)
install(TARGETS zolvar RUNTIME DESTINATION . COMPONENT zolvar)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zolvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENTS_ALL zolvar)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
