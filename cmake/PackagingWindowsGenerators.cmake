# Read by CPack for each generator it runs (CPACK_PROJECT_CONFIG_FILE): the
# installer is named as Windows users expect it, beside the archive.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-setup")
endif()
