# Cross build for 64-bit Windows with MinGW-w64 (the POSIX-thread compiler, whose
# libstdc++ has std::thread and std::mutex). It sets the compilers and where
# to find things, nothing else: a student's solution is built with it too. The
# mingw preset adds the emulator its tests run under (wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LAB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LAB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LAB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LAB_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${LAB_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${LAB_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${LAB_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages also outside the compiler's root: a kit unpacked anywhere is found
# through CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
