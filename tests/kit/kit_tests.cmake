# The kit as a student and a packager meet it (tests kit.*): this build
# installed into a prefix, a student's solution and slips built on it, the
# solution template against it and against the Debian package, the main job
# with the package's programs. The checks are tests/kit/kit_check.sh's.
# The package is the one `bash scripts/package.sh` leaves in LAB_KIT_PACKAGE_DIR,
# made apart from this build; without it, its tests are skipped.
set(LAB_KIT_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/build/package CACHE PATH
    "Where the kit's tests take the Debian packages from (every .deb in it)")
set(check bash ${CMAKE_CURRENT_LIST_DIR}/kit_check.sh)
set(work ${CMAKE_CURRENT_BINARY_DIR}/kit)
set(prefix ${work}/prefix)
set(root ${work}/package)

# kit_test(<name> <fixtures required> <command...>)
function(kit_test name fixtures)
  add_test(NAME kit.${name} COMMAND ${ARGN})
  set_tests_properties(kit.${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}" SKIP_RETURN_CODE 77 LABELS kit)
endfunction()

kit_test(install "" ${check} install ${PROJECT_BINARY_DIR} ${prefix})
kit_test(student_build kit_prefix ${check} student_build ${prefix} ${work}/student)
kit_test(package "" ${check} package ${LAB_KIT_PACKAGE_DIR} ${root})
set_tests_properties(kit.install PROPERTIES FIXTURES_SETUP kit_prefix)
set_tests_properties(kit.student_build PROPERTIES FIXTURES_SETUP kit_student)
set_tests_properties(kit.package PROPERTIES FIXTURES_SETUP kit_package)

kit_test(one_include kit_prefix ${check} one_include ${prefix} ${work}/one_include)
kit_test(student_solution kit_student ${check} student_solution ${prefix} ${work}/student)
kit_test(student_slips kit_student ${check} student_slips ${work}/student)
kit_test(stdlib_mismatch kit_prefix ${check} stdlib_mismatch ${prefix} ${work}/stdlib_mismatch)
kit_test(keyboard kit_prefix ${check} keyboard ${prefix} ${work}/keyboard)
kit_test(template.install kit_prefix ${check} template ${prefix} ${work}/template.install)
kit_test(template.package kit_package ${check} template ${root}/usr ${work}/template.package ${root})
kit_test(main_job "kit_prefix;kit_package" ${check} main_job ${root} ${prefix}/bin ${work}/main_job)
kit_test(bare_configure "" ${check} bare_configure ${work}/bare)
# README.md's quick start as written, from a copy of the source tree.
kit_test(quick_start "" ${check} quick_start ${work}/quick_start ${PROJECT_BINARY_DIR})
set_tests_properties(kit.quick_start PROPERTIES TIMEOUT 900)

# The slips that must not build, each stopped with a message that says what is
# wrong, against the installed headers; without them the file builds.
set(slips ${CMAKE_CURRENT_LIST_DIR}/student_slips.cpp)
lab_compile_test(kit.slips_build ${slips} INCLUDES ${prefix}/include)
lab_compile_test(kit.slips_refuse_item_list ${slips} INCLUDES ${prefix}/include DEFINES SLIP_ITEM_LIST
                 EXPECT "no item code: 10 [*] task [+] sub-variant, task 1 to 8, sub-variant 1 to 10")
lab_compile_test(kit.slips_refuse_double ${slips} INCLUDES ${prefix}/include DEFINES SLIP_DOUBLE EXPECT "0\\.65_r48")
lab_compile_test(kit.slips_refuse_cp866 ${slips} INCLUDES ${prefix}/include DEFINES SLIP_CP866
                 EXPECT "8364[^0-9]" "character outside code page 866: its code point")
# Each slip whose compiler message would name no remedy: the kit's refusal
# names it, at the slip's line.
set(remedies
    STD_SQRT "square root is Sqrt[(]x[)]"
    SUM_IN_DOUBLE "does not add into a double or an int: keep the sum a Real48"
    SUM_IN_AUTO "does not add into a double or an int: keep the sum a Real48"
    CAST_TO_INT "Trunc[(]x[)] or Round[(]x[)] give an integer"
    READ_DOUBLE "a double is not read: read a Real48")
set(slip_tests kit.slips_build kit.slips_refuse_item_list kit.slips_refuse_double kit.slips_refuse_cp866)
while(remedies)
  list(POP_FRONT remedies slip expected)
  string(TOLOWER ${slip} name)
  lab_compile_test(kit.slips_refuse_${name} ${slips} INCLUDES ${prefix}/include DEFINES SLIP_${slip} EXPECT "${expected}")
  list(APPEND slip_tests kit.slips_refuse_${name})
endwhile()
# Below C++20 one message, naming the flag, and the build stops there: no error
# for each name of the kit that the solution uses.
lab_compile_test(kit.slips_refuse_cxx17 ${slips} INCLUDES ${prefix}/include FLAGS -std=c++17
                 EXPECT "#error \"the lab48 kit is C[+][+]20: compile with -std=c[+][+]20")
set_tests_properties(kit.slips_refuse_cxx17 PROPERTIES
                     FAIL_REGULAR_EXPRESSION "has not been declared|does not name a type|undeclared identifier")
list(APPEND slip_tests kit.slips_refuse_cxx17)
set_tests_properties(${slip_tests} PROPERTIES FIXTURES_REQUIRED kit_prefix LABELS "kit;compile")
