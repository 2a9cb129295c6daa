# Cross build for another Linux architecture with Debian's cross compilers:
#   -DLAB_CROSS_TRIPLE=aarch64-linux-gnu | arm-linux-gnueabihf | i686-linux-gnu
# The programs are linked statically and run under qemu-user, which needs no
# binfmt_misc that way; qemu-user 7.2 hangs in fork for dynamically linked guests.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LAB_CROSS_TRIPLE)
if(NOT LAB_CROSS_TRIPLE)
  message(FATAL_ERROR "linux-cross.cmake: set LAB_CROSS_TRIPLE")
endif()
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${LAB_CROSS_TRIPLE})
set(CMAKE_C_COMPILER ${LAB_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LAB_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${LAB_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's multiarch folders for this architecture, where the tests' MPFR and GMP
# are (libmpfr-dev:arm64 and the like); i686's is i386's.
string(REGEX REPLACE "^i.86-" "i386-" LAB_MULTIARCH ${LAB_CROSS_TRIPLE})

set(lab_qemu_arch ${CMAKE_SYSTEM_PROCESSOR})
if(lab_qemu_arch STREQUAL "arm")
  set(lab_qemu_arch arm)
elseif(lab_qemu_arch MATCHES "^i.86$")
  set(lab_qemu_arch i386)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${lab_qemu_arch} -L /usr/${LAB_CROSS_TRIPLE} CACHE STRING
    "What runs this architecture's programs here")
