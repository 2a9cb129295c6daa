# The Windows package: `cpack -G ZIP` in a Windows build (scripts/windows_test.sh
# makes one in build/zip, optimised and without tests) gives
# lab48-<version>-win64.zip, one folder of that name holding bin/*.exe (static:
# they need no DLL), the kit (lib/*.a, include/lab48/, lib/cmake/lab48) and the
# solution template under share/doc/lab48/examples/solution.
# Included by install.cmake after the install rules of the programs and the kit.
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
