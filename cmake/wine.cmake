# Windows programs run under wine, in a prefix of their own inside the build
# tree, quiet, and without a display: console programs need none.
#
# LAB_WINE_ENVIRONMENT: the settings every run under wine gets. mscoree and
# mshtml are left out of the prefix, so that making it asks to install nothing
# (Mono, Gecko) and takes a few seconds, the same every time.
find_program(LAB_WINE wine)
set(LAB_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(LAB_WINE_ENVIRONMENT WINEPREFIX=${LAB_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=)

# lab_wine_prefix_test(<fixture>): a test that makes the prefix (or brings it up
# to date) and waits until wine is done with it, once, before any test that
# requires the fixture, so that tests running at once do not each start making it.
function(lab_wine_prefix_test fixture)
  if(NOT LAB_WINE)
    message(FATAL_ERROR "lab48: the Windows programs' tests run under wine, which is not installed")
  endif()
  add_test(NAME ${fixture}
           COMMAND ${CMAKE_COMMAND} -E env ${LAB_WINE_ENVIRONMENT}
                   sh -c "wineboot --init && wineserver --wait")
  set_tests_properties(${fixture} PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300)
endfunction()
