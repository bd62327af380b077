# The native tree: the code that needs no window, COM or DirectShow, built
# for the build machine by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (any undefined behaviour ends the program), its
# unit tests, and a libFuzzer target for each parser and stream class. The
# targets are listed in native/CMakeLists.txt.

enable_language(C CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
enable_testing()

set(LUMARQ_ARCH native)
include_directories(${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
add_compile_definitions(LUMARQ_NATIVE)

set(LUMARQ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-Wall -Wextra -fno-omit-frame-pointer ${LUMARQ_SANITIZERS})
add_link_options(${LUMARQ_SANITIZERS})

# Leaks fail a test like any other report; stack traces name the line.
set(LUMARQ_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1")

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# lumarq_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...]), as in the
# Windows trees: a GoogleTest program, run as the test native.<name>.
function(lumarq_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumarq_testsupport)
    add_test(NAME native.${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(native.${name} PROPERTIES
        ENVIRONMENT "${LUMARQ_SANITIZER_ENV}"
        LABELS "native;${ARG_LABELS}"
        TIMEOUT 300)
endfunction()

# The code under fuzzing carries libFuzzer's coverage instrumentation; the
# tests and GoogleTest do not need it.
function(lumarq_fuzz_instrument)
    foreach(target ${ARGN})
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
endfunction()

# lumarq_add_fuzzer(<name> SOURCES ... LIBS ... [SECONDS <s>])
# A libFuzzer program, and the test native.fuzz_<name>: a run bounded in
# time on a fresh copy of the seed corpus that the corpus tests write
# (fixture fuzz_corpus), the corpus folder beside it in the source tree
# (if any) and the crash inputs kept in fuzz/<name>-crashes.
set(LUMARQ_FUZZ_SECONDS 10 CACHE STRING "Seconds of each bounded fuzz run")
function(lumarq_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME native.fuzz_${name}
        COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/fuzz-run.sh $<TARGET_FILE:fuzz_${name}>
            ${CMAKE_BINARY_DIR}/fuzz/${name} ${LUMARQ_FUZZ_SECONDS}
            ${CMAKE_BINARY_DIR}/fuzz/seeds/${name} ${CMAKE_SOURCE_DIR}/native/fuzz/corpus/${name})
    set_tests_properties(native.fuzz_${name} PROPERTIES
        ENVIRONMENT "${LUMARQ_SANITIZER_ENV}"
        LABELS "native;fuzz"
        FIXTURES_REQUIRED fuzz_corpus
        TIMEOUT 600)
endfunction()

add_subdirectory(native)
