# The Debian package, as a distribution would take it: `cpack -G DEB` in a
# build folder configured with CMAKE_INSTALL_PREFIX=/usr, so that the libraries
# go to the multiarch folder (scripts/package.sh builds it so, reproducibly).
# Included by install.cmake after the install rules of the programs and the kit.

set(LAB_PACKAGE_MAINTAINER "lab48 maintainers <maintainers@lab48.example.org>" CACHE STRING
    "Maintainer field of the Debian package and its changelog: Name <address>")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LAB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked statically, the programs load no shared library: the package depends
# on nothing, and lintian is told why they are static. Linked dynamically, they
# depend on what dpkg-shlibdeps finds. A solution built on the kit needs a C++20
# compiler and CMake.
if(LAB_STATIC_PROGRAMS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/lab48.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME} COMPONENT programs)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++ (>= 4:12), cmake (>= 3.25)")

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "lab48: a Debian package from this folder puts the libraries in /usr/${CMAKE_INSTALL_LIBDIR}; "
                 "configure with -DCMAKE_INSTALL_PREFIX=/usr for the multiarch folder")
endif()

# The license as the machine-readable copyright file.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE lab_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" lab_notice "${lab_license}")
set(lab_notice "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" lab_license "${lab_license}")
string(REGEX REPLACE "\n+$" "" lab_license "${lab_license}")
string(REPLACE "\n\n" "\n.\n" lab_license "${lab_license}")
string(REPLACE "\n" "\n " lab_license " ${lab_license}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${lab_notice}
License: Expat
${lab_license}
")

# The changelog, made from the project's version. Its date is SOURCE_DATE_EPOCH
# when that is set (string(TIMESTAMP) reads it), so that a package build of one
# commit gives the same bytes every time.
string(TIMESTAMP lab_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}: Fillgen, lab_a and lab_b with their manual pages,
    and the kit on which a student builds the solution of a variant.

 -- ${LAB_PACKAGE_MAINTAINER}  ${lab_changelog_date}
")
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
                   COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

# Stripped as Debian ships them: on top of the symbols that the install step's
# strip removes, the programs and the libraries' members lose the .comment and
# .note sections, which only name the tools that built them. The libraries keep
# their symbols; they are linked against.
function(lab_strip_rule component property destination options)
  get_property(targets GLOBAL PROPERTY ${property})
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
lab_strip_rule(programs LAB_PROGRAMS ${CMAKE_INSTALL_BINDIR} "--remove-section=.comment --remove-section=.note")
lab_strip_rule(kit LAB_LIBRARIES ${CMAKE_INSTALL_LIBDIR}
               "--strip-debug --remove-section=.comment --remove-section=.note --enable-deterministic-archives")
