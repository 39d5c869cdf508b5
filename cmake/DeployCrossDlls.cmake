# Run at install time by DeployCross.cmake: copies every DLL that PROGRAM and MODULES load, and
# what those DLLs load in turn, from DLL_DIRS into DESTINATION. The imports are read with
# OBJDUMP. Windows writes DLL names in any case, and CMake compares them in lower case, so each
# is looked up here without regard to case; what none of the folders holds is Windows' own.
cmake_policy(SET CMP0057 NEW) # IN_LIST
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${OBJDUMP}")

set(available "")
foreach(dir ${DLL_DIRS})
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll ${dlls})
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" key)
    if(NOT DEFINED "dll_${key}")
      set("dll_${key}" "${dll}")
    endif()
  endforeach()
endforeach()

set(copied "")
set(to_scan_executables "${PROGRAM}")
set(to_scan_libraries ${MODULES})
while(to_scan_executables OR to_scan_libraries)
  set(args "")
  if(to_scan_executables)
    list(APPEND args EXECUTABLES ${to_scan_executables})
  endif()
  if(to_scan_libraries)
    list(APPEND args LIBRARIES ${to_scan_libraries})
  endif()
  file(GET_RUNTIME_DEPENDENCIES ${args}
       PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
       RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
  set(to_scan_executables "")
  set(to_scan_libraries "")
  foreach(item ${resolved} ${unresolved})
    get_filename_component(name "${item}" NAME)
    string(TOLOWER "${name}" key)
    if(DEFINED "dll_${key}" AND NOT key IN_LIST copied)
      list(APPEND copied "${key}")
      list(APPEND to_scan_libraries "${dll_${key}}")
      file(INSTALL "${dll_${key}}" DESTINATION "${DESTINATION}")
    endif()
  endforeach()
endwhile()
