# The Windows build's tests: GoogleTest built from its sources with the
# Windows compiler, and, in a cross build, the wine prefix the tests run in.
include(${CMAKE_CURRENT_LIST_DIR}/gtest_source.cmake)

# A cross build's tests run under wine, the emulator that the mingw preset sets.
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
  if(NOT LAB_WINE)
    message(FATAL_ERROR "lab48: the Windows build's tests run under wine, which is not installed")
  endif()
  lab_wine_prefix_test(wine_prefix ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
