# Run as a script (cmake -DDATABASE=<compile_commands.json> -P CompileDatabase.cmake): in a unity
# build the database names the groups, not the sources, so clangd and clang-tidy would find no
# entry for any file of the core. Each group's entry becomes one entry per source it includes,
# with the group's flags. A database without groups is left as it is, so running it on every
# build costs nothing once it is done.
file(READ "${DATABASE}" database)
if(NOT database MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx\"")
  return()
endif()

string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
set(entries "")
foreach(index RANGE ${last})
  string(JSON entry GET "${database}" ${index})
  string(JSON file GET "${entry}" file)
  if(NOT file MATCHES "/Unity/(unity_[0-9]+_cxx\\.cxx)$")
    string(APPEND entries ",\n${entry}")
    continue()
  endif()
  set(group_object "Unity/${CMAKE_MATCH_1}.o")
  file(STRINGS "${file}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
    get_filename_component(name "${source}" NAME)
    string(REPLACE "${file}" "${source}" one "${entry}")
    string(REPLACE "${group_object}" "Sources/${name}.o" one "${one}")
    string(APPEND entries ",\n${one}")
  endforeach()
endforeach()
string(SUBSTRING "${entries}" 2 -1 entries)
file(WRITE "${DATABASE}.new" "[\n${entries}\n]\n")
file(RENAME "${DATABASE}.new" "${DATABASE}")
