# One call declares one plug-in: a shared module that exports only the four entry points
# and leaves the backend's symbols to the process that loads it.
set(OVEL_PLUGIN_OUTPUT_DIR "${PROJECT_BINARY_DIR}/plugins")
set(OVEL_PLUGIN_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/plugin-exports.map")
# `cmake --install` stages the plug-ins, and nothing else, under the prefix for the controller.
include(GNUInstallDirs)
set(OVEL_PLUGIN_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/ovel/plugins" CACHE STRING "Where the plug-ins are installed, relative to the prefix")

# ovel_add_plugin(<name> SOURCES <files...> [LIBS <libraries...>])
function(ovel_add_plugin NAME)
  cmake_parse_arguments(PLUGIN "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${NAME} MODULE ${PLUGIN_SOURCES})
  target_link_libraries(${NAME} PRIVATE ovel_interface ${PLUGIN_LIBS})
  target_link_options(${NAME} PRIVATE "-Wl,--version-script=${OVEL_PLUGIN_EXPORTS}")
  set_target_properties(${NAME} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${OVEL_PLUGIN_OUTPUT_DIR}"
    LINK_DEPENDS "${OVEL_PLUGIN_EXPORTS}")
  install(TARGETS ${NAME} LIBRARY DESTINATION "${OVEL_PLUGIN_INSTALL_DIR}" COMPONENT plugins)
  set_property(GLOBAL APPEND PROPERTY OVEL_PLUGINS ${NAME})
endfunction()
