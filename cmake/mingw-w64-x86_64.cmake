# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
# The -posix compilers are named on purpose: the default alternative is the win32-thread one,
# whose runtime lacks std::thread, std::mutex and the rest that Qt and the client use.
#
# WINDOWS_PREFIX (a cache variable or the environment) names the folder the Windows builds of
# Qt and the libraries are installed in; packages are looked for there and in mingw's own root,
# never among the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT WINDOWS_PREFIX AND DEFINED ENV{WINDOWS_PREFIX})
  set(WINDOWS_PREFIX "$ENV{WINDOWS_PREFIX}")
endif()
set(WINDOWS_PREFIX "${WINDOWS_PREFIX}" CACHE PATH "Where the Windows builds of Qt and the libraries are")

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
if(WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the .pc files of the Windows libraries, never the host's: a host library
# found there would be compiled against and then missing from the Windows build.
set(_windows_pkgconfig "/usr/${MINGW_TRIPLET}/lib/pkgconfig")
if(WINDOWS_PREFIX)
  set(_windows_pkgconfig "${WINDOWS_PREFIX}/lib/pkgconfig:${_windows_pkgconfig}")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${_windows_pkgconfig}")
set(ENV{PKG_CONFIG_PATH} "")
