# Hardens every target as Debian hardens its packages: the stack protector, format checks,
# FORTIFY (level 3 where the compiler can size objects at run time), and on ELF a read-only
# relocation table bound at start-up and a position-independent executable. Sanitized builds
# keep the stack protector and format checks only: the sanitizers check what FORTIFY would.
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

if(MSVC)
    return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)

if(NOT CUBEROOT_SANITIZE)
    check_cxx_source_compiles("
        int main(int argc, char **) {
            char b[4];
            return int(__builtin_dynamic_object_size(b + argc, 0));
        }"
        CUBEROOT_HAVE_DYNAMIC_OBJECT_SIZE)
    if(CUBEROOT_HAVE_DYNAMIC_OBJECT_SIZE)
        set(fortify 3)
    else()
        set(fortify 2)
    endif()
    # FORTIFY needs the optimizer; glibc warns without it.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify}>")
endif()

if(WIN32)
    # MinGW's stack protector checks live in GCC's libssp: linked in, not one more DLL.
    string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,-Bstatic -lssp -Wl,-Bdynamic")
else()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
    # Executables link as PIEs. Qt built with reduced relocations makes the objects of whatever
    # links it -fPIC, which link into a PIE as well.
    check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
    if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
        message(WARNING "The linker makes no PIE: ${pie_output}")
    endif()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
