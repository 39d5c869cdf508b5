# What `cmake --install` lays out: bin/institute, the media module (lib/ or bin/) and, where the
# core is a shared library, the core in lib/ beside it; on Windows also the DLLs of Qt (with its plugins and qt.conf), QCoro,
# QtKeychain and the compiler's runtime. The images, icons and the Persian font are embedded in
# the program, so nothing else goes with it.
include(GNUInstallDirs)

# A windowed program on Windows: no console opens with it.
set_target_properties(institute PROPERTIES WIN32_EXECUTABLE ON)
install(TARGETS institute RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The media module, where the client looks for it (CMakeLists.txt): beside the program on
# Windows, in lib/ elsewhere.
install(TARGETS institute_media LIBRARY DESTINATION ${MEDIA_MODULE_DESTINATION} RUNTIME DESTINATION ${MEDIA_MODULE_DESTINATION})

if(CORE_KIND STREQUAL "SHARED")
  # The installed client finds its core in the tree it was installed with, wherever that is.
  set_target_properties(institute PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS institute_core LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
# A Qt outside the system's folders (an SDK in /opt, say) is still found from the installed tree.
set_target_properties(institute institute_core institute_media PROPERTIES INSTALL_RPATH_USE_LINK_PATH ON)

if(WIN32)
  # Qt's deploy step (windeployqt) brings Qt's DLLs only.
  foreach(dependency QCoro6::Core QCoro6::Network qt6keychain)
    get_target_property(kind ${dependency} TYPE)
    if(kind STREQUAL "SHARED_LIBRARY")
      install(IMPORTED_RUNTIME_ARTIFACTS ${dependency} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  if(CMAKE_CROSSCOMPILING)
    # Built elsewhere (mingw-w64 on Linux, say) there is no windeployqt to run: Qt's plugins
    # go beside the program, each in its folder, and CMake brings every DLL that the program
    # and those plugins load from Qt, the libraries and the compiler's runtime.
    include(cmake/DeployCross.cmake)
  else()
    # Qt's DLLs and plugins (platform, styles, image formats, SVG icons, multimedia, TLS) and a
    # qt.conf that points the program at them.
    qt_generate_deploy_app_script(TARGET institute FILENAME_VARIABLE institute_deploy_script)
    install(SCRIPT ${institute_deploy_script})
  endif()
  # The Visual C++ runtime (windeployqt copies MinGW's own).
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)
endif()

# The embedded font's licence asks to travel with it.
if(FONT_COUNT EQUAL 3 AND EXISTS ${FONT_CACHE}/OFL.txt)
  install(FILES ${FONT_CACHE}/OFL.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME Vazirmatn-OFL.txt)
endif()
