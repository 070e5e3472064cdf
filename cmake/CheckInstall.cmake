# Installs the build in OVEL_BUILD_DIR under a fresh prefix OVEL_PREFIX and checks that exactly
# the plug-ins OVEL_PLUGINS (names separated by "|") were staged, in OVEL_PLUGIN_INSTALL_DIR, and
# nothing else: no stand-in backend, host, simulator or test.
# cmake -DOVEL_BUILD_DIR=... -DOVEL_PREFIX=... -DOVEL_PLUGIN_INSTALL_DIR=... -DOVEL_PLUGINS=a|b -P CheckInstall.cmake
file(REMOVE_RECURSE "${OVEL_PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${OVEL_BUILD_DIR}" --prefix "${OVEL_PREFIX}"
                RESULT_VARIABLE wResult OUTPUT_VARIABLE wOutput ERROR_VARIABLE wOutput)
if(NOT wResult EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${wResult}):\n${wOutput}")
endif()

string(REPLACE "|" ";" wPlugins "${OVEL_PLUGINS}")
if(wPlugins STREQUAL "")
  message(FATAL_ERROR "no plug-in given")
endif()
set(wExpected "")
foreach(wPlugin IN LISTS wPlugins)
  list(APPEND wExpected "${OVEL_PLUGIN_INSTALL_DIR}/${wPlugin}.so")
endforeach()
list(SORT wExpected)
file(GLOB_RECURSE wStaged LIST_DIRECTORIES false RELATIVE "${OVEL_PREFIX}" "${OVEL_PREFIX}/*")
list(SORT wStaged)
list(LENGTH wExpected wExpectedCount)
list(LENGTH wStaged wStagedCount)
if(NOT wStaged STREQUAL wExpected)
  list(JOIN wExpected "\n  " wExpectedText)
  list(JOIN wStaged "\n  " wStagedText)
  message(FATAL_ERROR "staged ${wStagedCount} files, expected the ${wExpectedCount} plug-ins:\n  ${wExpectedText}\nstaged:\n  ${wStagedText}")
endif()
file(REMOVE_RECURSE "${OVEL_PREFIX}")
message(STATUS "staged exactly the ${wStagedCount} plug-ins under ${OVEL_PLUGIN_INSTALL_DIR}")
