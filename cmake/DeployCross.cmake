# The Windows deploy step of a cross build (see Install.cmake): Qt's plugins and every DLL they
# and the client load, found by reading the programs' imports (mingw's objdump), not by
# running anything built for Windows.
set(QT_PLUGIN_ROOT "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
set(deployed_plugins "")
foreach(category platforms styles imageformats iconengines multimedia tls networkinformation)
  file(GLOB plugins "${QT_PLUGIN_ROOT}/${category}/*.dll")
  if(plugins)
    install(FILES ${plugins} DESTINATION ${CMAKE_INSTALL_BINDIR}/${category})
    list(APPEND deployed_plugins ${plugins})
  endif()
endforeach()
if(NOT deployed_plugins MATCHES "qwindows\\.dll")
  message(WARNING "no Windows platform plugin under ${QT_PLUGIN_ROOT}: the installed client cannot start")
endif()

# Where the DLLs are: Qt's and the libraries' bin folders, the compiler's runtime.
set(dll_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
foreach(dependency QCoro6::Core QCoro6::Network qt6keychain)
  get_target_property(location ${dependency} IMPORTED_LOCATION_RELEASE)
  if(NOT location)
    get_target_property(location ${dependency} IMPORTED_LOCATION)
  endif()
  if(location)
    get_filename_component(location "${location}" DIRECTORY)
    list(APPEND dll_dirs "${location}")
  endif()
endforeach()
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
    get_filename_component(found "${found}" DIRECTORY)
    list(APPEND dll_dirs "${found}")
  endif()
endforeach()
if(CMAKE_SYSROOT)
  list(APPEND dll_dirs "${CMAKE_SYSROOT}/lib" "${CMAKE_SYSROOT}/bin")
endif()
foreach(root ${CMAKE_FIND_ROOT_PATH})
  list(APPEND dll_dirs "${root}/lib" "${root}/bin")
endforeach()
list(REMOVE_DUPLICATES dll_dirs)

string(REGEX REPLACE "g\\+\\+(-posix)?$" "objdump" objdump "${CMAKE_CXX_COMPILER}")
find_program(INSTITUTE_OBJDUMP NAMES "${objdump}" x86_64-w64-mingw32-objdump REQUIRED)

install(CODE "
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${INSTITUTE_OBJDUMP}\")
  file(GET_RUNTIME_DEPENDENCIES
       EXECUTABLES \"\$<TARGET_FILE:institute>\"
       MODULES ${deployed_plugins}
       DIRECTORIES ${dll_dirs}
       PRE_EXCLUDE_REGEXES \"^api-ms-\" \"^ext-ms-\"
       RESOLVED_DEPENDENCIES_VAR found
       UNRESOLVED_DEPENDENCIES_VAR system)
  # What is not found in those folders is Windows' own (kernel32.dll, user32.dll, ...).
  file(INSTALL \${found} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
")
