# Every header of src/ compiles on its own: one source per header that includes only it, built
# into an object library that nothing links. A header that leans on what its includers happened
# to include before it then fails here, not in the next file that includes it first. Only the
# front end's work counts, so these sources go without debug information, optimisation or the
# sanitizers, and without the precompiled header, which would hide a missing include.
function(institute_check_headers target)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*.h)
  set(sources)
  foreach(header ${headers})
    string(REGEX REPLACE "[/.]" "_" stem ${header})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/header-check/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND sources ${source})
  endforeach()
  add_library(${target} OBJECT ${sources})
  target_link_libraries(${target} PRIVATE institute_core)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE -O0 -g0)
    if(INSTITUTE_SANITIZE)
      target_compile_options(${target} PRIVATE -fno-sanitize=all)
    endif()
  endif()
endfunction()
