# Cross-compiles for the controller (32-bit ARM Linux, hard float) and runs what it builds under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(OVEL_ARMHF_TRIPLE arm-linux-gnueabihf)
set(OVEL_ARMHF_SYSROOT /usr/${OVEL_ARMHF_TRIPLE})

set(CMAKE_C_COMPILER ${OVEL_ARMHF_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OVEL_ARMHF_TRIPLE}-g++)
# Everything on the controller is built with GCC 7.1 or later: its notes on the older argument-passing ABI are noise.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Libraries and headers come from the cross toolchain's tree only, programs from the host.
set(CMAKE_FIND_ROOT_PATH ${OVEL_ARMHF_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest (and anything else run at build time) starts the target's programs through the emulator,
# which finds the target's loader and libraries in the cross toolchain's tree.
find_program(OVEL_QEMU_ARM qemu-arm)
if(NOT OVEL_QEMU_ARM)
  find_program(OVEL_QEMU_ARM qemu-arm-static)
endif()
# The cross toolchain's C library comes without its character-set converters (gconv modules);
# OVEL_ARMHF_GCONV_PATH names a directory holding the target's, for iconv under emulation.
set(OVEL_ARMHF_GCONV_PATH "" CACHE PATH "Directory with the armhf C library's gconv modules (optional)")
if(OVEL_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OVEL_QEMU_ARM} -L ${OVEL_ARMHF_SYSROOT})
  if(OVEL_ARMHF_GCONV_PATH)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E GCONV_PATH=${OVEL_ARMHF_GCONV_PATH})
  endif()
else()
  message(WARNING "qemu-arm not found: the armhf tests cannot run here (Debian package qemu-user)")
endif()
