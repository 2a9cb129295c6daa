# Configures a project that adds lab48 with add_subdirectory, and checks that
# it inherits neither lab48's install rules nor its packaging.
#   cmake -DSOURCE=<lab48 source> -DBINARY=<scratch folder> -DGENERATOR=<...> -P subproject_test.cmake
file(REMOVE_RECURSE ${BINARY})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/subproject -B ${BINARY} -G ${GENERATOR}
                        -DLAB48_SOURCE_DIR=${SOURCE}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer does not configure")
endif()
if(EXISTS ${BINARY}/CPackConfig.cmake)
  message(FATAL_ERROR "the consumer got lab48's packaging")
endif()
file(GLOB_RECURSE scripts ${BINARY}/cmake_install.cmake)
foreach(script IN LISTS scripts)
  file(STRINGS ${script} rules REGEX "file\\(INSTALL")
  if(rules)
    message(FATAL_ERROR "the consumer got lab48's install rules: ${rules}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target consumer RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer does not build on lab48::real48")
endif()
execute_process(COMMAND ${BINARY}/consumer RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the consumer's program fails")
endif()
