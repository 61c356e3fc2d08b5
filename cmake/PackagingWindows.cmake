# The Windows packages: the archive (zolvar.exe alone at its top, which
# keeps its settings file beside itself wherever it is unpacked) and the
# installer made with NSIS (zolvar-VERSION-setup.exe: for all users under
# the program files, where each user's settings go to %APPDATA%\zolvar).
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT zolvar)
install(TARGETS zolvar RUNTIME DESTINATION . COMPONENT zolvar)
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME zolvar)
set(CPACK_PACKAGE_VENDOR Zolvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# One program, no choice of parts: no components page in the installer.
set(CPACK_MONOLITHIC_INSTALL ON)
# The NSIS lines below reach the script as they stand.
set(CPACK_VERBATIM_VARIABLES ON)
# The installer's own name, set when CPack runs that generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingWindowsGenerators.cmake)

# The installer: into the 64-bit program files, elevated (CPack's script
# asks for an administrator and then installs for all users), its pages in
# the language of Windows among NSIS's own (French, English...). A 64-bit
# installer for a 64-bit program: the registry's own view, and it runs where
# only 64-bit programs do (Wine without its 32-bit part).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zolvar)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zolvar)
set(CPACK_NSIS_PACKAGE_NAME Zolvar)
set(CPACK_NSIS_DISPLAY_NAME Zolvar)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_MUI_ICON ${ZOLVAR_ICON_ICO})
set(CPACK_NSIS_MUI_UNIICON ${ZOLVAR_ICON_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME zolvar.exe)
# The Start menu's "Zolvar", with the exe's own icon, the worm.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    [=[  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zolvar.lnk" "$INSTDIR\zolvar.exe"]=])
# Run after CPack's removal of its keys: the vendor's key, empty by then, goes
# too.
string(CONFIGURE [=[
  Delete "$SMPROGRAMS\$MUI_TEMP\Zolvar.lnk"
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@"]=] CPACK_NSIS_DELETE_ICONS_EXTRA @ONLY)

# A running copy keeps its exe in use: the installer and the uninstaller
# wait until it has ended (the user is asked to close it; a silent run waits
# up to two minutes, then fails) and never replace or leave it half-removed.
# The exe cannot be opened for writing while Windows runs it.
set(zolvar_nsis_wait_for_copies [=[
  StrCpy $R9 0
  zolvar_running_check:
  IfFileExists "$INSTDIR\zolvar.exe" 0 zolvar_running_done
  ClearErrors
  FileOpen $R8 "$INSTDIR\zolvar.exe" a
  IfErrors 0 zolvar_running_closed
  IfSilent 0 zolvar_running_ask
  IntOp $R9 $R9 + 1
  IntCmp $R9 120 zolvar_running_abort 0 zolvar_running_abort
  Sleep 1000
  Goto zolvar_running_check
  zolvar_running_ask:
  StrCmp $LANGUAGE 1036 0 +3
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Zolvar est ouvert. Fermez-le, puis cliquez sur Réessayer." IDRETRY zolvar_running_check
  Goto zolvar_running_abort
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Zolvar is running. Close it, then click Retry." IDRETRY zolvar_running_check
  zolvar_running_abort:
  SetErrorLevel 5
  Quit
  zolvar_running_closed:
  FileClose $R8
  zolvar_running_done:
]=])
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "${zolvar_nsis_wait_for_copies}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${zolvar_nsis_wait_for_copies}")
# What Apps & features shows besides CPack's own entries: the size (in KiB)
# and the command of a managed, silent removal; no Modify or Repair button
# (CPack writes those two as text, which Windows reads as numbers).
set(zolvar_nsis_uninstall_key
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
string(CONFIGURE [=[
  WriteRegDWORD SHCTX "@zolvar_nsis_uninstall_key@" "NoModify" 1
  WriteRegDWORD SHCTX "@zolvar_nsis_uninstall_key@" "NoRepair" 1
  SectionGetSize 0 $R7
  WriteRegDWORD SHCTX "@zolvar_nsis_uninstall_key@" "EstimatedSize" $R7
  WriteRegStr SHCTX "@zolvar_nsis_uninstall_key@" "QuietUninstallString" "$\"$INSTDIR\Uninstall.exe$\" /S"
]=] CPACK_NSIS_EXTRA_INSTALL_COMMANDS @ONLY)
include(CPack)
