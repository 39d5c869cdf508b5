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
  # The project has no licence of its own to accept, so no licence page (CPack's would show its
  # placeholder text); the font's licence is installed beside the client.
  set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
  # The last page offers to start the client; the uninstaller removes what the client kept for
  # the user (cmake/Setup.nsh.in). The token's name is the credential store's on Windows.
  set(INSTITUTE_TOKEN_NAME "${INSTITUTE_PACKAGE_ID}/access_token")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/Setup.nsh.in ${CMAKE_BINARY_DIR}/institute-setup.nsh @ONLY)
  set(CPACK_NSIS_DEFINES "!include '${CMAKE_BINARY_DIR}/institute-setup.nsh'")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro InstituteRemoveUserData")
  # The client is a 64-bit program, so its setup program is one too where the NSIS at hand has
  # the 64-bit stubs (Debian's has them; NSIS's own Windows download has only the 32-bit ones,
  # whose setup program installs the same tree). A 64-bit setup program writes its uninstall
  # entry where Windows lists 64-bit programs, and it runs under a Wine without 32-bit support.
  find_program(INSTITUTE_MAKENSIS NAMES makensis
               PATHS "[HKEY_LOCAL_MACHINE\\SOFTWARE\\NSIS\\Unicode]" "[HKEY_LOCAL_MACHINE\\SOFTWARE\\NSIS]")
  if(INSTITUTE_MAKENSIS)
    get_filename_component(nsis_bin "${INSTITUTE_MAKENSIS}" DIRECTORY)
    file(GLOB nsis_64bit_stubs "${nsis_bin}/Stubs/*-amd64-unicode" "${nsis_bin}/../Stubs/*-amd64-unicode"
         "${nsis_bin}/../share/nsis/Stubs/*-amd64-unicode")
    if(nsis_64bit_stubs)
      set(CPACK_NSIS_EXECUTABLE "${INSTITUTE_MAKENSIS}")
      # One argument, "-XTarget amd64-unicode": CPack adds the dash and splits at blanks not
      # escaped (the backslash is doubled for the CPack configuration it is written to).
      set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "XTarget\\\\ amd64-unicode")
    endif()
  endif()
else()
  set(CPACK_GENERATOR "TGZ")
endif()
include(CPack)
