# The Windows package: lab48-<version>-win64.zip, made by
# scripts/windows_package.sh from what this build installs. One folder of that
# name holds README.txt and run-main-job.cmd (windows/), bin/*.exe (static:
# they need no DLL), the manual pages as HTML in manual/, the kit (lib/*.a,
# include/lab48/, lib/cmake/lab48) and the solution template under
# share/doc/lab48/examples/solution.
# Included by install.cmake after the install rules of the programs and the kit.
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
add_subdirectory(${PROJECT_SOURCE_DIR}/windows ${PROJECT_BINARY_DIR}/windows)
