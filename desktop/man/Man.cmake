# The manual page and the Debian changelog made from NEWS, both compressed as Debian keeps them
# (gzip -9n: no name or time inside, so the same bytes on every build).
find_program(GZIP gzip REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/cuberoot-tester.1 ${PROJECT_SOURCE_DIR}/NEWS)

# Writes the gzip -9n of SOURCE to OUT.
function(cuberoot_gzip source out)
    execute_process(COMMAND ${GZIP} -9n -c ${source} OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

cuberoot_gzip(${CMAKE_CURRENT_LIST_DIR}/cuberoot-tester.1
              ${CMAKE_CURRENT_BINARY_DIR}/cuberoot-tester.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cuberoot-tester.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Each release of NEWS as a changelog entry: its notes as they are, signed at midnight UTC of
# its date. A package versioned without a Debian revision is native: its changelog is changelog.gz.
file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS news_lines)
set(changelog "")
set(entry "")
set(release "")
macro(cuberoot_end_entry)
    if(release)
        string(REPLACE "|" ";" fields "${release}")
        list(GET fields 0 version)
        list(GET fields 2 epoch)
        set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
        string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
        set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
        if(saved_epoch STREQUAL "")
            unset(ENV{SOURCE_DATE_EPOCH})
        endif()
        string(STRIP "${entry}" entry)
        string(APPEND changelog
               "cuberoot-tester (${version}) unstable; urgency=medium\n\n  ${entry}\n\n"
                                " -- ${CUBEROOT_MAINTAINER}  ${date}\n\n")
    endif()
    set(entry "")
endmacro()
set(index 0)
foreach(line IN LISTS news_lines)
    if(line MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+ \\(")
        cuberoot_end_entry()
        list(GET CUBEROOT_RELEASES ${index} release)
        math(EXPR index "${index} + 1")
    elseif(release AND line MATCHES "^  ")
        string(APPEND entry "${line}\n")
    endif()
endforeach()
cuberoot_end_entry()
string(STRIP "${changelog}" changelog)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/changelog "${changelog}\n")
cuberoot_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
