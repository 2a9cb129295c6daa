# Runs COMMAND (a list) and requires its standard output to be the committed
# file EXPECTED, byte for byte: a search's table is what its script gives.
execute_process(COMMAND ${COMMAND} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} ended with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  execute_process(COMMAND diff ${EXPECTED} ${OUTPUT})
  message(FATAL_ERROR "${OUTPUT} differs from the committed ${EXPECTED}")
endif()
