# Including <lab48/real48.hpp> defines no macro beyond those of the standard
# headers it includes: nothing of its own reaches a solution's names.
# -D: CXX, FLAGS (a ;-list), WORK (a folder for the two probes). <cstddef> is
# among them for MinGW-w64, whose headers reach its <stddef.h>.
string(CONCAT standard "#include <array>\n#include <bit>\n#include <cmath>\n#include <compare>\n#include <concepts>\n"
                       "#include <cstddef>\n#include <cstdint>\n#include <limits>\n#include <optional>\n"
                       "#include <string_view>\n#include <type_traits>\n")
file(WRITE ${WORK}/standard.cpp ${standard})
file(WRITE ${WORK}/real48.cpp "${standard}#include <lab48/real48.hpp>\n")
foreach(probe standard real48)
  execute_process(COMMAND ${CXX} ${FLAGS} -dM -E ${WORK}/${probe}.cpp OUTPUT_VARIABLE ${probe} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the ${probe} probe does not compile")
  endif()
  string(REGEX MATCHALL "#define [A-Za-z0-9_]+" ${probe} "${${probe}}")
endforeach()
list(REMOVE_ITEM real48 ${standard})
if(real48)
  list(JOIN real48 "\n" shown)
  message(FATAL_ERROR "macros of the header:\n${shown}")
endif()
message(STATUS "no macro of its own")
