# Installs the kit into a scratch folder and fails on any header that is not
# one a solution includes through lab48/lab48.hpp, and on any that is missing:
# the system's own layers stay out of the install.
#   cmake -DBINARY=<build folder> -DPREFIX=<scratch folder> -P installed_headers_test.cmake
set(public
    lab48/check_results.hpp
    lab48/cp866.hpp
    lab48/data_file.hpp
    lab48/data_table.hpp
    lab48/detail/real48_contract.hpp
    lab48/detail/real48_decimal.hpp
    lab48/detail/real48_rounding.hpp
    lab48/extended.hpp
    lab48/keyboard.hpp
    lab48/lab48.hpp
    lab48/one_based.hpp
    lab48/real48.hpp
    lab48/run_time.hpp
    lab48/screen.hpp
    lab48/text_form.hpp)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY} --prefix ${PREFIX} --component kit
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the kit does not install")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
list(SORT installed)
message(STATUS "installed headers: ${installed}")
set(extra ${installed})
list(REMOVE_ITEM extra ${public})
set(missing ${public})
list(REMOVE_ITEM missing ${installed})
if(extra OR missing)
  message(FATAL_ERROR "installed but not public: ${extra}; public but not installed: ${missing}")
endif()
