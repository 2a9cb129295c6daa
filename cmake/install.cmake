# What `cmake --install` puts where: the programs and their manual
# pages, and the kit (libraries, headers and a CMake package) on which a
# student builds the solution of a variant.
include(CMakePackageConfigHelpers)

# clang brings llvm-strip, which cannot strip a static program (it stops on
# the .rela.plt of glibc's static start-up): binutils' strip, where it is
# there, strips for `cmake --install --strip` in its place; without it the
# programs are installed as they were built, and the install says so.
set(lab_strip_programs ON)
get_filename_component(lab_strip_name "${CMAKE_STRIP}" NAME)
if(lab_strip_name MATCHES "^llvm-strip" AND NOT CMAKE_CROSSCOMPILING)
  find_program(LAB_GNU_STRIP NAMES strip DOC "binutils' strip, for the install's --strip of a clang build")
  set(lab_strip_version "")
  if(LAB_GNU_STRIP)
    execute_process(COMMAND ${LAB_GNU_STRIP} --version OUTPUT_VARIABLE lab_strip_version ERROR_QUIET)
  endif()
  if(lab_strip_version MATCHES "^GNU strip")
    set(CMAKE_STRIP ${LAB_GNU_STRIP} CACHE FILEPATH "The strip of `cmake --install --strip`" FORCE)
  elseif(LAB_STATIC_PROGRAMS AND NOT LAB_SANITIZE)
    set(lab_strip_programs OFF)
  endif()
endif()

get_property(lab_libraries GLOBAL PROPERTY LAB_LIBRARIES)
get_property(lab_programs GLOBAL PROPERTY LAB_PROGRAMS)
set(lab_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lab48)

if(lab_programs)
  install(TARGETS ${lab_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endif()
install(TARGETS ${lab_libraries} EXPORT lab48Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT kit)
install(EXPORT lab48Targets NAMESPACE lab48:: DESTINATION ${lab_cmake_dir} COMPONENT kit)

# The C++ standard library the kit is built with, which a solution must use
# too: its find_package compares the two before anything is built.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <version>\n#ifndef _LIBCPP_VERSION\n#error\n#endif\nint main() {}"
                          LAB_KIT_USES_LIBCXX)
if(LAB_KIT_USES_LIBCXX)
  set(LAB_KIT_CXX_LIBRARY libc++)
else()
  set(LAB_KIT_CXX_LIBRARY libstdc++)
endif()
configure_package_config_file(cmake/lab48Config.cmake.in ${PROJECT_BINARY_DIR}/lab48Config.cmake
                              INSTALL_DESTINATION ${lab_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lab48ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lab48Config.cmake ${PROJECT_BINARY_DIR}/lab48ConfigVersion.cmake
        DESTINATION ${lab_cmake_dir} COMPONENT kit)
install(FILES examples/solution/CMakeLists.txt examples/solution/solution.cpp examples/solution/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/solution COMPONENT kit)

# The Debian packages are built from debian/ by dpkg-buildpackage
# (scripts/package.sh); the Windows zip is `cpack -G ZIP` in the Windows build
# (cmake/windows_package.cmake).
if(WIN32)
  set(CPACK_PACKAGE_NAME lab48)
  set(CPACK_PACKAGE_VENDOR "the lab48 authors")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programs and kit of a programming course's laboratory assignment")
  set(CPACK_PACKAGE_DESCRIPTION
      "Fillgen writes slices of the assignment's built-in table of initial data\n\
to data files. lab_a and lab_b are the solutions of variants 4 and 1; their\n\
answers are judged against the reference answers and reported in rezr.pas.\n\
The kit (static libraries, headers under lab48/ and a CMake package for\n\
find_package(lab48)) holds the six-byte real type with exact rounding, the\n\
data table, the data files and the results check, on which a student builds\n\
the solution of a variant.")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_STRIP_FILES ON)
  include(cmake/windows_package.cmake)
  include(CPack)
endif()

# On Linux `cmake --install --strip` strips as Debian ships them (dh_strip
# does the same for the packages): on top of the symbols that the install
# step's strip removes, the programs and the libraries' members lose the
# .comment and .note sections, which only name the tools that built them. The
# libraries keep their symbols; they are linked against.
function(lab_strip_rule component property destination options)
  get_property(targets GLOBAL PROPERTY ${property})
  if(component STREQUAL "programs" AND NOT lab_strip_programs)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        message(STATUS \"The programs are not stripped: llvm-strip cannot strip a static program, and binutils' strip is not there.\")
      endif()
    " COMPONENT ${component})
    return()
  endif()
  set(files)
  foreach(target IN LISTS targets)
    list(APPEND files "${destination}/$<TARGET_FILE_NAME:${target}>")
  endforeach()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file IN ITEMS ${files})
        set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" ${options} \"\${path}\" RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR \"strip failed on \${path}\")
        endif()
      endforeach()
    endif()
  " COMPONENT ${component})
endfunction()
if(NOT WIN32)
  lab_strip_rule(programs LAB_PROGRAMS ${CMAKE_INSTALL_BINDIR} "--remove-section=.comment --remove-section=.note")
  lab_strip_rule(kit LAB_LIBRARIES ${CMAKE_INSTALL_LIBDIR}
                 "--strip-debug --remove-section=.comment --remove-section=.note --enable-deterministic-archives")
endif()
