# cmake -DSOURCE=<source folder> -DVERSION=<version> -DDATE=<YYYY-MM-DD> -P release_facts_test.cmake
#
# The version and the release date are the project's (CMakeLists.txt): the
# manual pages, the pc file, the CMake package and the Windows zip take them
# from it when they are made. What names them by hand must agree with it:
# debian/changelog's last entry (the version and the day of its trailer line),
# the versions the READMEs name, and the version the template asks for. A page
# or a Windows text names none by hand: each is configured.
cmake_minimum_required(VERSION 3.25)
set(failures "")
macro(fail)
  string(APPEND failures "  ${ARGN}\n")
endmacro()

# debian/changelog: the first line is "lab48 (<version>) <distribution>; ...",
# the entry's trailer " -- <maintainer>  <day name>, <day> <month> <year> <time> <zone>".
file(STRINGS ${SOURCE}/debian/changelog changelog ENCODING UTF-8)
list(GET changelog 0 first)
if(NOT first MATCHES "^([a-z0-9.+-]+) \\(([^)]+)\\) ")
  fail("debian/changelog: its first line is no entry's: ${first}")
else()
  if(NOT CMAKE_MATCH_1 STREQUAL "lab48")
    fail("debian/changelog names the package ${CMAKE_MATCH_1}, not lab48")
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL VERSION)
    fail("debian/changelog's last entry is version ${CMAKE_MATCH_2}, the project's ${VERSION}")
  endif()
endif()
set(day "")
foreach(line IN LISTS changelog)
  if(line MATCHES "^ -- .+>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(number ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    foreach(part month number)
      if(${part} LESS 10)
        set(${part} 0${${part}})
      endif()
    endforeach()
    set(day "${year}-${month}-${number}")
    break()
  endif()
endforeach()
if(day STREQUAL "")
  fail("debian/changelog: no trailer line with a date in its last entry")
elseif(NOT day STREQUAL DATE)
  fail("debian/changelog's last entry is dated ${day}, the project's release ${DATE}")
endif()

# The READMEs name the version where a user needs it (the Windows folder's name).
foreach(readme README.md examples/solution/README.md)
  file(READ ${SOURCE}/${readme} text)
  string(REGEX MATCHALL "lab48[-_ ][0-9]+\\.[0-9]+\\.[0-9]+" named "${text}")
  foreach(name IN LISTS named)
    string(REGEX REPLACE "^lab48.(.*)$" "\\1" version "${name}")
    if(NOT version STREQUAL VERSION)
      fail("${readme} names ${name}, the project is ${VERSION}")
    endif()
  endforeach()
endforeach()

# The pages and the Windows texts are configured: no version written by hand.
file(GLOB configured ${SOURCE}/man/*.1 ${SOURCE}/man/*.in ${SOURCE}/windows/README.txt ${SOURCE}/windows/*.cmd)
foreach(file IN LISTS configured)
  file(READ ${file} text)
  if(text MATCHES "lab48(\\\\?[- ])[0-9]+\\.[0-9]+")
    file(RELATIVE_PATH name ${SOURCE} ${file})
    fail("${name} names the version by hand: ${CMAKE_MATCH_0}")
  endif()
endforeach()

# The template asks for a version this one satisfies (the package's
# compatibility is SameMajorVersion).
string(REGEX MATCH "^([0-9]+)" major "${VERSION}")
foreach(consumer examples/solution/CMakeLists.txt tests/kit/CMakeLists.txt)
  file(READ ${SOURCE}/${consumer} text)
  if(NOT text MATCHES "find_package\\(lab48 (([0-9]+)[0-9.]*)")
    fail("${consumer} asks for no version of lab48")
  else()
    set(asked ${CMAKE_MATCH_1})
    if(NOT CMAKE_MATCH_2 EQUAL major OR asked VERSION_GREATER VERSION)
      fail("${consumer} asks for lab48 ${asked}, which ${VERSION} does not satisfy")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The version ${VERSION} of ${DATE} is not what these say:\n${failures}")
endif()
message(STATUS "version ${VERSION} of ${DATE}: debian/changelog, the READMEs and the template agree")
