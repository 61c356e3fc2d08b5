# Install Zolvar where Linux programs live (GNUInstallDirs: bin/, share/...)
# and package it twice: a Debian package for /usr, and a portable archive
# that unpacks anywhere. The program keeps its settings file beside itself
# when it can, else in the user's configuration folder. Qt comes from the
# system's packages and is not copied in.
include(GNUInstallDirs)

# The release date the AppStream entry shows for this version.
set(ZOLVAR_RELEASE_DATE 2026-12-16)

# Every install is stripped, not only `cmake --install --strip`: the debug
# information is for developers, in the build folder.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT zolvar)
install(TARGETS zolvar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zolvar)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zolvar.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT zolvar)
# The worm at the theme's sizes nearest those of the window icon.
foreach(size 32 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/zolvar-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME zolvar.png COMPONENT zolvar)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/zolvar.metainfo.xml
  ${PROJECT_BINARY_DIR}/packaging/zolvar.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/zolvar.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT zolvar)

# The change log and the manual page, compressed as Debian wants them:
# without a name or a time inside.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page changelog zolvar.1 zolvar.fr.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${page} ${PROJECT_BINARY_DIR}/packaging/${page} @ONLY)
  execute_process(
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/${page}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${page}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/packaging/zolvar.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zolvar)
# The French page beside the English one, where man finds it for French users.
install(FILES ${PROJECT_BINARY_DIR}/packaging/zolvar.fr.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1 RENAME zolvar.1.gz COMPONENT zolvar)
install(FILES
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT zolvar)
# The README's picture, at the place its link names.
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT zolvar)

set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_PACKAGE_NAME "zolvar")
set(CPACK_PACKAGE_VENDOR "Zolvar")
set(CPACK_PACKAGE_CONTACT "Zolvar maintainers <maintainers@users.noreply.c-seed-50028f35.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "countdown of the days left to a chosen date")
set(CPACK_PACKAGE_DESCRIPTION
  "Zolvar counts the days left until one chosen date. Its window shows today's
date and the target date, an analog clock, a small animated worm that hops
about, and the countdown scrolling in a black banner. Its user interface is
in French.")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL zolvar)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL OFF)

# The portable archive: zolvar-1.0-Linux/bin/zolvar and its share/ folder.
set(CPACK_ARCHIVE_FILE_NAME "zolvar-${PROJECT_VERSION}-Linux")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# The Debian package: zolvar_1.0_amd64.deb, its Depends from the shared
# libraries the program links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: Qt's own texts in French (the fields' context menu)
# and the face whose metrics the windows are drawn for; CPack adds the
# libraries' dependencies to these. Wayland-only sessions need Qt's Wayland
# platform, a recommendation since X11 is the usual desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
