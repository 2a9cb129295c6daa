# Fails when the library calls a mathematical function of the C library other
# than sqrt and fma (both correctly rounded by IEEE 754): Real48's results are
# its own arithmetic on every platform.
#   cmake -DNM=<nm> -DLIBRARY=<archive> -P math_calls_test.cmake
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${LIBRARY}")
endif()
string(REGEX REPLACE "[ \t]+U[ \t]+" "" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
set(math "^_*(a?(sin|cos|tan)h?|atan2|sincos|exp(2|10|m1)?|log(2|10|1p|b)?|pow|cbrt|hypot|erfc?|[lt]gamma|fmod"
         "|remainder|remquo|nearbyint|l?l?rint|l?l?round|trunc|floor|ceil|frexp|ldexp|scalbl?n|modf|nextafter"
         "|nexttoward|copysign|fdim|fmax|fmin|ilogb|fabs|sqrt|fma)[flq]?(_finite)?$")
string(JOIN "" math ${math})
set(found)
foreach(symbol IN LISTS symbols)
  if(symbol MATCHES "${math}" AND NOT symbol MATCHES "^(sqrt|fma)$")
    list(APPEND found ${symbol})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "the library calls mathematical functions of the C library: ${found}")
endif()
message(STATUS "no mathematical function called but sqrt and fma")
