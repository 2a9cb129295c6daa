# Compiles vex_forms_test.cpp with -mavx2 and fails if its code holds a legacy
# SSE instruction (one on an xmm register without the VEX "v" prefix): among
# AVX code each one costs a state transition on many cores. The rounding's own
# vpaddq and vpand must be there, so that the probe is known to reach it.
# -D: CXX, FLAGS (a ;-list), SOURCE, OBJECT, OBJDUMP.
execute_process(COMMAND ${CXX} ${FLAGS} -O2 -mavx2 -c ${SOURCE} -o ${OBJECT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the probe does not compile")
endif()
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${OBJECT} OUTPUT_VARIABLE code RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} failed")
endif()
string(REGEX MATCHALL "\t[a-uw-z][a-z0-9]*[ \t][^\n]*%[xy]mm[^\n]*" legacy "${code}")
if(legacy)
  list(JOIN legacy "\n" shown)
  message(FATAL_ERROR "legacy SSE instructions in AVX code:\n${shown}")
endif()
foreach(form vpaddq vpand)
  if(NOT code MATCHES "\t${form}[ \t]")
    message(FATAL_ERROR "no ${form}: the probe does not reach the inline rounding")
  endif()
endforeach()
message(STATUS "VEX forms only")
