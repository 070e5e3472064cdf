# The local-I/O product plug-ins: one line per plug-in, sorted by name, over one shared base.
add_library(ovel_localio_product_base STATIC ${CMAKE_CURRENT_LIST_DIR}/LocalIoProductBase/LocalIoProductBase.cpp)
target_link_libraries(ovel_localio_product_base PUBLIC ovel_interface ovel_localio_container)

# ovel_add_localio_product(<plug-in name> <class>): the class's own source holds its entry points.
function(ovel_add_localio_product NAME CLASS)
  ovel_add_plugin(${NAME} SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${CLASS}/${CLASS}.cpp LIBS ovel_localio_product_base)
endfunction()

ovel_add_localio_product(analog-input-plugin AnalogInput)
ovel_add_localio_product(binary-input-plugin BinaryInput)
ovel_add_localio_product(pulse-counter-plugin PulseCounter)
ovel_add_localio_product(temperature-sensor-plugin TemperatureSensor)
