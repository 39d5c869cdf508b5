# `cpack` in the build folder packs what `cmake --install` lays out: on Windows a setup program
# (NSIS) with a Start menu entry and an uninstaller, and a zip of the same tree; a tarball
# elsewhere.
set(CPACK_PACKAGE_NAME "institute")
set(CPACK_PACKAGE_VENDOR "vesk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for running an educational institute")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Institute")
# Start menu entry: bin/institute(.exe), shown as "Institute".
set(CPACK_PACKAGE_EXECUTABLES "institute" "Institute")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/")
if(WIN32)
  set(CPACK_GENERATOR "NSIS;ZIP")
  set(CPACK_NSIS_DISPLAY_NAME "Institute")
  set(CPACK_NSIS_PACKAGE_NAME "Institute")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\institute.exe")
  set(CPACK_NSIS_URL_INFO_ABOUT "${INSTITUTE_PORTAL_URL}")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
else()
  set(CPACK_GENERATOR "TGZ")
endif()
include(CPack)
