# Windows programs run under wine through scripts/wine.sh, which holds wine's
# settings; a runner is that script and the prefix it runs in, as the mingw
# preset's emulator is.
find_program(LAB_WINE wine)

# lab_wine_prefix_test(<fixture> <runner...>): a test that makes the runner's
# prefix (or brings it up to date) and waits until wine is done with it, once,
# before any test that requires the fixture, so that tests running at once do
# not each start making it.
function(lab_wine_prefix_test fixture)
  add_test(NAME ${fixture} COMMAND ${ARGN} --init)
  set_tests_properties(${fixture} PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300)
endfunction()
