# Installs the build into a fresh folder and starts the installed client there: it must load
# what the tree holds (not the build's copies), paint its first page and quit by itself.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -DPROGRAM=<file name> [-DCONFIG=<config>]
#         [-DCORE_SHARED=ON] [-DTARGET_WINDOWS=ON] [-DEMULATOR=<runner>] [-DMEDIA_MODULE=<path in the tree>]
#         -P check-installed-tree.cmake
file(REMOVE_RECURSE "${PREFIX}")
set(config_option "")
if(CONFIG)
  set(config_option --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_option}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(program "${PREFIX}/bin/${PROGRAM}")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "the install tree has no ${program}")
endif()

# The media module is loaded only when a voice note plays or records, so the first paint below
# would not miss it: it must be where the client looks for it.
if(MEDIA_MODULE AND NOT EXISTS "${PREFIX}/${MEDIA_MODULE}")
  message(FATAL_ERROR "the install tree has no media module ${PREFIX}/${MEDIA_MODULE}")
endif()

if(CORE_SHARED)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${program}"
       RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
  set(core "${resolved}")
  list(FILTER core INCLUDE REGEX "institute_core")
  if(NOT core MATCHES "^${PREFIX}/")
    message(FATAL_ERROR "the installed client loads its core from '${core}', not from ${PREFIX} "
                        "(unresolved: ${unresolved})")
  endif()
endif()

if(TARGET_WINDOWS)
  # The deployed tree carries Qt's Windows platform plugin, not the offscreen one.
  unset(ENV{QT_QPA_PLATFORM})
endif()
# EMULATOR: what runs a program built for another system (Wine, for a cross build).
execute_process(COMMAND ${EMULATOR} "${program}" --quit-after-first-paint
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed client did not paint its first page and quit (${result}):\n${output}")
endif()
message(STATUS "the installed client painted its first page: ${program}")
