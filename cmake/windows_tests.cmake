# The Windows build's tests: GoogleTest built from its sources with the
# Windows compiler, and, in a cross build, the wine prefix the tests run in.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${LAB_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(target gtest gtest_main)
  set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
endforeach()

# A cross build's tests run under wine, the emulator that the mingw preset sets.
if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
  if(NOT LAB_WINE)
    message(FATAL_ERROR "lab48: the Windows build's tests run under wine, which is not installed")
  endif()
  lab_wine_prefix_test(wine_prefix ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
