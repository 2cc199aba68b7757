# Read by CTest through a suite's include file (add_gtest_suite in tests/CMakeLists.txt), with
# area, program, working_dir, properties (quoted CMake arguments), include_file and cases_file
# set: adds each GoogleTest case of program as a test of its own, named by the tree's rule. A
# TEST(Suite, Case) is Area.Suite.Case; a row named Row of a TEST_P(Fixture, Behaviour)
# instantiated as Group is Area.Behaviour.GroupRow. The cases are listed again only when the
# program, the include file (which holds the properties) or this script is newer than the list.
if(NOT EXISTS "${cases_file}" OR "${program}" IS_NEWER_THAN "${cases_file}"
   OR "${include_file}" IS_NEWER_THAN "${cases_file}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${cases_file}")
    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${working_dir}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${listing}")
    endif()
    # Drop the printed parameters ("  # GetParam() = ..."), which may hold any character.
    string(REGEX REPLACE "  +#[^\n]*" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(script "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
            set(case "${CMAKE_MATCH_1}")
            if(suite MATCHES "^([^/]+)/[^/]+$")
                set(group "${CMAKE_MATCH_1}")
                if(NOT case MATCHES "^([^/]+)/([^/]+)$")
                    message(FATAL_ERROR "${program}: ${suite}.${case} names no row")
                endif()
                set(name "${area}.${CMAKE_MATCH_1}.${group}${CMAKE_MATCH_2}")
            else()
                set(name "${area}.${suite}.${case}")
            endif()
            string(APPEND script
                   "add_test([==[${name}]==] [==[${program}]==] "
                   "[==[--gtest_filter=${suite}.${case}]==])\n"
                   "set_tests_properties([==[${name}]==] PROPERTIES "
                   "WORKING_DIRECTORY [==[${working_dir}]==] "
                   "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ${properties})\n")
        endif()
    endforeach()
    file(WRITE "${cases_file}" "${script}")
endif()
include("${cases_file}")
