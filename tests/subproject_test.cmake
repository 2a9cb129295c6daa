# Configures a project that adds lab48 with add_subdirectory, and checks that
# it inherits neither lab48's install rules nor its packaging, and builds only
# the kit's libraries unless it asks for the programs.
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
foreach(folder fillgen lab_a lab_b report man)
  if(EXISTS ${BINARY}/lab48/${folder})
    message(FATAL_ERROR "the consumer got lab48's ${folder} without asking for the programs")
  endif()
endforeach()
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

# Asked for, the programs come, still without install rules.
file(REMOVE_RECURSE ${BINARY}.programs)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/subproject -B ${BINARY}.programs -G ${GENERATOR}
                        -DLAB48_SOURCE_DIR=${SOURCE} -DLAB_PROGRAMS=ON
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT EXISTS ${BINARY}.programs/lab48/lab_b)
  message(FATAL_ERROR "the consumer that asks for the programs does not get them")
endif()
file(REMOVE_RECURSE ${BINARY}.programs)
