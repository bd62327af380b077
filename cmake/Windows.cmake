# Settings shared by every target of one Windows tree, and the test helper.

add_compile_definitions(STRSAFE_NO_DEPRECATE _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>)

# Tests run under Wine in the build's own prefix (see wine-run.sh).
set(LUMARQ_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix for tests")
set(LUMARQ_WINE_RUN "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh")

# The host tools that make binary data from the text sources under data/;
# the top-level build passes their folder.
set(LUMARQ_HOST_BIN "" CACHE PATH "Host tools built by the top-level build")
if(NOT LUMARQ_HOST_BIN)
    message(FATAL_ERROR "LUMARQ_HOST_BIN is not set: configure through the top-level build (scripts/build.sh)")
endif()

# lumarq_icon(<output .ico or .cur> <text picture>): makes the icon or cursor
# at build time. List the output among a target's sources to have it made.
function(lumarq_icon output source)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${LUMARQ_HOST_BIN}/icongen ${source} ${output}
        DEPENDS ${source} ${LUMARQ_HOST_BIN}/icongen
        COMMENT "Making ${output}"
        VERBATIM)
endfunction()
set(CMAKE_CROSSCOMPILING_EMULATOR "${LUMARQ_WINE_RUN}")

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# lumarq_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [WINVER <wine version>])
# Builds a GoogleTest program and runs it under Wine. LABELS window marks tests
# that open windows (the test command runs those under Xvfb). WINVER makes Wine
# report that Windows version to this one program.
function(lumarq_add_test name)
    cmake_parse_arguments(ARG "" "WINVER" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumarq_testsupport)
    add_test(NAME ${LUMARQ_ARCH}.${name} COMMAND ${name} --gtest_color=no)
    set(env "WINEPREFIX=${LUMARQ_WINEPREFIX}")
    if(ARG_WINVER)
        list(APPEND env "LUMARQ_WINVER=${ARG_WINVER}")
    endif()
    set_tests_properties(${LUMARQ_ARCH}.${name} PROPERTIES
        ENVIRONMENT "${env}"
        LABELS "${LUMARQ_ARCH};${ARG_LABELS}"
        TIMEOUT 300)
    lumarq_window_tests_take_lanes()
endfunction()

# Windows of parallel tests would take the focus and the foreground from
# each other, and tests of one Wine prefix share its registry and device
# list. So each test labelled "window" takes one desktop lane (CTest resource
# "desktops"): a Wine prefix and an X display of its own, one test at a time
# (wine-run.sh picks them, scripts/test.sh makes them). Inside its lane a test
# needs none of the shared prefix's locks. lumarq_window_tests_take_lanes()
# registers that change for the end of the calling directory, so it also
# covers window tests added there by hand; lumarq_add_test calls it.
function(lumarq_window_tests_take_lanes)
    get_property(deferred DIRECTORY PROPERTY LUMARQ_WINDOW_LANES_DEFERRED)
    if(NOT deferred)
        set_property(DIRECTORY PROPERTY LUMARQ_WINDOW_LANES_DEFERRED TRUE)
        cmake_language(DEFER CALL lumarq_put_window_tests_in_lanes)
    endif()
endfunction()

function(lumarq_put_window_tests_in_lanes)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} LABELS labels)
        if(NOT "window" IN_LIST labels)
            continue()
        endif()
        get_test_property(${test} ENVIRONMENT env)
        if(NOT env)
            set(env "")
        endif()
        list(APPEND env "LUMARQ_NEEDS_DESKTOP=1")
        set_tests_properties(${test} PROPERTIES
            RESOURCE_GROUPS "desktops:1"
            RESOURCE_LOCK ""
            RUN_SERIAL FALSE
            ENVIRONMENT "${env}")
    endforeach()
endfunction()

# lumarq_bitmap(<output .bmp> <text picture>): makes the bitmap at build time
# from the picture's first image.
function(lumarq_bitmap output source)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${LUMARQ_HOST_BIN}/bmpgen ${source} ${output}
        DEPENDS ${source} ${LUMARQ_HOST_BIN}/bmpgen
        COMMENT "Making ${output}"
        VERBATIM)
endfunction()

# lumarq_list_icons(<output .bmp>): makes the channel list's row icons
# (bitmap resource 178) at build time with skingen from the skin glyphs.
function(lumarq_list_icons output)
    get_filename_component(folder ${output} DIRECTORY)
    set(glyphs ${CMAKE_SOURCE_DIR}/data/skins/glyphs.txt)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${LUMARQ_HOST_BIN}/skingen --list-icons ${glyphs} ${output}
        DEPENDS ${glyphs} ${LUMARQ_HOST_BIN}/skingen
        COMMENT "Making ${output}"
        VERBATIM)
endfunction()
