# What `cmake --install` and cpack put where: the programs and their manual
# pages, and the kit (libraries, headers and a CMake package) on which a
# student builds the solution of a variant.
include(CMakePackageConfigHelpers)

get_property(lab_libraries GLOBAL PROPERTY LAB_LIBRARIES)
get_property(lab_programs GLOBAL PROPERTY LAB_PROGRAMS)
set(lab_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lab48)

install(TARGETS ${lab_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS ${lab_libraries} EXPORT lab48Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT kit)
install(EXPORT lab48Targets NAMESPACE lab48:: DESTINATION ${lab_cmake_dir} COMPONENT kit)

configure_package_config_file(cmake/lab48Config.cmake.in ${PROJECT_BINARY_DIR}/lab48Config.cmake
                              INSTALL_DESTINATION ${lab_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lab48ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lab48Config.cmake ${PROJECT_BINARY_DIR}/lab48ConfigVersion.cmake
        DESTINATION ${lab_cmake_dir} COMPONENT kit)
install(FILES examples/solution/CMakeLists.txt examples/solution/solution.cpp examples/solution/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/solution COMPONENT kit)

# The packages: `cpack -G DEB` in the build folder (cmake/debian.cmake); in the
# Windows build `cpack -G ZIP` (cmake/windows_package.cmake).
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
if(WIN32)
  include(cmake/windows_package.cmake)
else()
  include(cmake/debian.cmake)
endif()
include(CPack)
