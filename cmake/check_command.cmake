# Runs a command and checks how it ended: the command of lab_check_test.
#
#   cmake -DCHECK=<file> -P check_command.cmake
#
# <file> sets status, command (a list), messages (their count) and message_1,
# message_2, ... The status is "stops": the command must end with an exit
# status other than 0 (a compiler that stopped the build; one killed by a
# signal has not), or a number: it must end with that one. Each message, a
# regular expression, must be found in its output (standard output and error
# together, kept in <file>.output), each one after where the one before it was
# found.
cmake_minimum_required(VERSION 3.25)
include(${CHECK})
if(NOT status MATCHES "^(stops|[0-9]+)$" OR NOT command OR NOT messages MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${CHECK}: no status, command or count of messages")
endif()

list(JOIN command " " shown)
message("${shown}")
execute_process(COMMAND ${command} RESULT_VARIABLE ended OUTPUT_FILE ${CHECK}.output ERROR_FILE ${CHECK}.output)
# The output as the command wrote it: CMake's text reads drop the CR of each
# CR LF, which a program's own lines must have. (A NUL cannot be in a string.)
file(READ ${CHECK}.output hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
list(REMOVE_ITEM bytes 00)
set(output)
if(bytes)
  list(TRANSFORM bytes PREPEND 0x)
  set(codes)
  foreach(byte IN LISTS bytes)
    math(EXPR code ${byte})
    list(APPEND codes ${code})
  endforeach()
  string(ASCII ${codes} output)
endif()
message("${output}")

if(status STREQUAL "stops")
  if(NOT ended MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "expected the command to stop with an error; it ended with: ${ended}")
  endif()
elseif(NOT ended STREQUAL status)
  message(FATAL_ERROR "expected exit status ${status}; the command ended with: ${ended}")
endif()

# A regular expression's first match is its leftmost one, so the first
# occurrence of the text it matched is where it matched (only a $ could find
# that text earlier, and nothing follows a $): the next message is looked for
# after it.
set(rest "${output}")
foreach(i RANGE 1 ${messages})
  if(i GREATER messages)
    break()
  endif()
  if(NOT rest MATCHES "${message_${i}}")
    message(FATAL_ERROR "not in the output, after the messages before it: ${message_${i}}")
  endif()
  set(found "${CMAKE_MATCH_0}")
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
