# Runs a command and checks how it ended: the command of lab_check_test.
#
#   cmake -DOUTPUT=<file> -P check_command.cmake -- <stops|status> [<message>...] -- <command...>
#
# stops: the command must end with an exit status other than 0 (a compiler
# that stopped the build; one killed by a signal has not); a number: it must
# end with that status. Each <message>, a regular expression, must be found in
# its output (standard output and error together, kept in <file>), each one
# after where the one before it was found.
cmake_minimum_required(VERSION 3.25)

# The arguments are taken one by one, never as a list: a message may hold
# brackets, which would join list elements.
set(part before)
set(messages)
set(command)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(i EQUAL CMAKE_ARGC)
    break()
  endif()
  set(argument "${CMAKE_ARGV${i}}")
  if(part STREQUAL "before")
    if(argument STREQUAL "--")
      set(part status)
    endif()
  elseif(part STREQUAL "status")
    set(expected_status "${argument}")
    set(part messages)
  elseif(part STREQUAL "messages")
    if(argument STREQUAL "--")
      set(part command)
    else()
      list(APPEND messages ${i})
    endif()
  else()
    string(REPLACE ";" "\\;" argument "${argument}")
    list(APPEND command "${argument}")
  endif()
endforeach()
if(NOT OUTPUT OR NOT part STREQUAL "command" OR NOT command OR NOT expected_status MATCHES "^(stops|[0-9]+)$")
  message(FATAL_ERROR "usage: cmake -DOUTPUT=<file> -P check_command.cmake -- <stops|status> [<message>...] -- <command...>")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_FILE ${OUTPUT} ERROR_FILE ${OUTPUT})
# The output as the command wrote it: CMake's text reads drop the CR of each
# CR LF, which a program's own lines must have. (A NUL cannot be in a string.)
file(READ ${OUTPUT} hex HEX)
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

if(expected_status STREQUAL "stops")
  if(NOT status MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "expected the command to stop with an error; it ended with: ${status}")
  endif()
elseif(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "expected exit status ${expected_status}; the command ended with: ${status}")
endif()

# A regular expression's first match is its leftmost one, so the first
# occurrence of the text it matched is where it matched (only a $ could find
# that text earlier, and nothing follows a $): the next message is looked for
# after it.
set(rest "${output}")
foreach(i IN LISTS messages)
  set(message "${CMAKE_ARGV${i}}")
  if(NOT rest MATCHES "${message}")
    message(FATAL_ERROR "not in the output, after the messages before it: ${message}")
  endif()
  set(found "${CMAKE_MATCH_0}")
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
