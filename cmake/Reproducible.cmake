# Makes the packages of one commit bit-identical wherever and whenever they are built.
# CUBEROOT_SOURCE_DATE_EPOCH: the time every stamp in the packages carries. SOURCE_DATE_EPOCH if
# set; else the commit's time; else, outside git, midnight UTC of the newest release in NEWS.
# CUBEROOT_SOURCE_COMMIT (cached): the commit whose time that is, empty when it is none's.
# CUBEROOT_RELEASES: the releases in NEWS, newest first, each "VERSION|YYYY-MM-DD|EPOCH".

# Returns in OUT the seconds from 1970-01-01 to midnight UTC of YEAR-MONTH-DAY (civil calendar).
function(cuberoot_days_epoch out year month day)
    set(y ${year})
    if(month LESS_EQUAL 2)
        math(EXPR y "${year} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR mp "(${month} + 9) % 12")
    math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    math(EXPR seconds "${days} * 86400")
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()

file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS release_lines
     REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+ \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
set(CUBEROOT_RELEASES)
foreach(line IN LISTS release_lines)
    string(REGEX MATCH "^([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$" _ "${line}")
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    cuberoot_days_epoch(epoch ${CMAKE_MATCH_2} ${month} ${day})
    set(date ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
    list(APPEND CUBEROOT_RELEASES "${CMAKE_MATCH_1}|${date}|${epoch}")
endforeach()
list(GET CUBEROOT_RELEASES 0 newest)
string(REPLACE "|" ";" newest "${newest}")
list(GET newest 0 version)
if(NOT version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR
            "NEWS names ${version} as the newest release, the project ${PROJECT_VERSION}")
endif()

set(commit)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(CUBEROOT_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    set(head)
    set(git_status 1)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%ct %H"
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_status ERROR_QUIET)
    endif()
    if(git_status EQUAL 0 AND head MATCHES "^([0-9]+) ([0-9a-f]+)$")
        set(CUBEROOT_SOURCE_DATE_EPOCH ${CMAKE_MATCH_1})
        set(commit ${CMAKE_MATCH_2})
    else()
        list(GET newest 2 CUBEROOT_SOURCE_DATE_EPOCH)
    endif()
endif()
# The time is read at configure only: a second build of this source (Desktop.DebReproducible)
# reads it from this commit, whatever has landed since.
set(CUBEROOT_SOURCE_COMMIT "${commit}" CACHE INTERNAL "The commit whose time the packages carry")
message(STATUS "Time stamps of the packages: ${CUBEROOT_SOURCE_DATE_EPOCH}")

# No build folder or source folder in the objects (assertion texts, debugging information).
if(NOT MSVC)
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
# The PE header's link time.
if(WIN32 AND NOT MSVC)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
