# The Modbus RTU product plug-ins and the product code they share.
add_library(ovel_modbus_product STATIC
  ModbusProductBase/ModbusProductBase.cpp
  ModbusProductBase/TimeSynchronisedModbusProductBase.cpp)
target_link_libraries(ovel_modbus_product PUBLIC ovel_interface ovel_modbus_access)

# ovel_add_modbus_product(<deliverable> <Class>): the class's own code (<Class>/<Class>.h, and
# <Class>/<Class>.cpp when it has one) as ovel_product_<Class>, which tests link without the
# entry points; and the plug-in <deliverable>, which adds <Class>/<Class>Extension.cpp.
# A class with a .cpp is compiled once, into a static library (position-independent, as the
# plug-ins need); a header-only class is an interface library over the shared product code.
function(ovel_add_modbus_product DELIVERABLE CLASS)
  set(wDir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${CLASS}")
  if(EXISTS "${wDir}/${CLASS}.cpp")
    add_library(ovel_product_${CLASS} STATIC "${wDir}/${CLASS}.cpp")
    target_link_libraries(ovel_product_${CLASS} PUBLIC ovel_modbus_product)
  else()
    add_library(ovel_product_${CLASS} INTERFACE)
    target_link_libraries(ovel_product_${CLASS} INTERFACE ovel_modbus_product)
  endif()
  ovel_add_plugin(${DELIVERABLE} SOURCES "${wDir}/${CLASS}Extension.cpp" LIBS ovel_product_${CLASS})
  # The one list of Modbus products: the tests take their classes and plug-ins from here.
  set_property(GLOBAL APPEND PROPERTY OVEL_MODBUS_PRODUCT_PLUGINS ${DELIVERABLE})
  set_property(GLOBAL APPEND PROPERTY OVEL_MODBUS_PRODUCT_CLASSES ${CLASS})
endfunction()

ovel_add_modbus_product(bristow-plugin Bristow)
ovel_add_modbus_product(corbel-plugin Corbel)
ovel_add_modbus_product(custom-modbus-rtu-plugin CustomModbusRtu)
ovel_add_modbus_product(dunlin-plugin Dunlin)
ovel_add_modbus_product(fennel-plugin Fennel)
ovel_add_modbus_product(garnet-plugin Garnet)
ovel_add_modbus_product(hollin-plugin Hollin)
ovel_add_modbus_product(ivrel-plugin Ivrel)
ovel_add_modbus_product(jorvel-plugin Jorvel)
ovel_add_modbus_product(kirrin-plugin Kirrin)
ovel_add_modbus_product(larkspur-plugin Larkspur)
ovel_add_modbus_product(mistral-plugin Mistral)
ovel_add_modbus_product(nimbus-plugin Nimbus)
ovel_add_modbus_product(orrin-plugin Orrin)
ovel_add_modbus_product(quenby-plugin Quenby)
ovel_add_modbus_product(rowan-plugin Rowan)
ovel_add_modbus_product(sorrel-plugin Sorrel)
ovel_add_modbus_product(tansy-plugin Tansy)
ovel_add_modbus_product(wicken-plugin Wicken)
ovel_add_modbus_product(yarrow-plugin Yarrow)
