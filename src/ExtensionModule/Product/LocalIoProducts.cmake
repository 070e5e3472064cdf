# The local-I/O product plug-ins: one line per plug-in, sorted by name, over one shared base.
add_library(ovel_localio_product_base STATIC ${CMAKE_CURRENT_LIST_DIR}/LocalIoProductBase/LocalIoProductBase.cpp)
target_link_libraries(ovel_localio_product_base PUBLIC ovel_interface ovel_localio_container)

# ovel_add_localio_product(<plug-in name> <class>): the class's own code (<Class>/<Class>.h and .cpp) as
# ovel_product_<Class>, a static library compiled once (position-independent, as the plug-in needs),
# which tests link without the entry points; and the plug-in, which adds <Class>/<Class>Extension.cpp.
function(ovel_add_localio_product NAME CLASS)
  set(wDir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${CLASS}")
  add_library(ovel_product_${CLASS} STATIC "${wDir}/${CLASS}.cpp")
  target_link_libraries(ovel_product_${CLASS} PUBLIC ovel_localio_product_base)
  ovel_add_plugin(${NAME} SOURCES "${wDir}/${CLASS}Extension.cpp" LIBS ovel_product_${CLASS})
  # The one list of local-I/O products: the tests take their classes and plug-ins from here.
  set_property(GLOBAL APPEND PROPERTY OVEL_LOCALIO_PRODUCT_PLUGINS ${NAME})
  set_property(GLOBAL APPEND PROPERTY OVEL_LOCALIO_PRODUCT_CLASSES ${CLASS})
endfunction()

ovel_add_localio_product(analog-input-plugin AnalogInput)
ovel_add_localio_product(binary-input-plugin BinaryInput)
ovel_add_localio_product(pulse-counter-plugin PulseCounter)
ovel_add_localio_product(temperature-sensor-plugin TemperatureSensor)
