# Run by cpack after it made the .deb: its three ar members get mode 644, as dpkg-deb gives them,
# in place of the modes the builder's umask gave their files. An ar member's header is 60
# characters, its mode the octal field at 40; its data, padded to an even size, follows.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${deb}" size)
    set(at 8)
    set(mode "${CPACK_TOPLEVEL_DIRECTORY}/ar-mode")
    file(WRITE "${mode}" "100644  ")
    while(at LESS size)
        file(READ "${deb}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 length)
        string(STRIP "${length}" length)
        if(NOT length MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${deb}: no ar member header at ${at}")
        endif()
        math(EXPR field "${at} + 40")
        execute_process(COMMAND dd "of=${deb}" bs=1 "seek=${field}" conv=notrunc status=none
                        INPUT_FILE "${mode}" COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
    endwhile()
endforeach()
