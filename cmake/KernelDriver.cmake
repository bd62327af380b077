# Kernel drivers of the 64-bit tree: .sys images linked by ld without the C
# and C++ runtimes (native subsystem, entry DriverEntry), importing only from
# kernel modules through import libraries made here from our own .def files,
# which list just the functions the drivers call.

find_program(LUMARQ_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
find_program(LUMARQ_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
find_program(LUMARQ_NM x86_64-w64-mingw32-nm REQUIRED)

# lumarq_kernel_import(<target> <.def>): the import library of one kernel
# module, as a target to link.
function(lumarq_kernel_import target def)
    set(lib "${CMAKE_CURRENT_BINARY_DIR}/lib${target}.a")
    add_custom_command(OUTPUT "${lib}"
        COMMAND "${LUMARQ_DLLTOOL}" --input-def "${def}" --output-lib "${lib}"
        DEPENDS "${def}"
        COMMENT "Making the import library of ${target}"
        VERBATIM)
    add_custom_target(${target}_implib DEPENDS "${lib}")
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${lib}")
    add_dependencies(${target} ${target}_implib)
endfunction()

# lumarq_kernel_driver(<name> SOURCES ... IMPORTS <import targets> MODULES <file names>)
# Builds <name>.sys and the test x86_64.<name>_image, which checks the image
# with objdump: PE32+, native subsystem, entry DriverEntry, no global
# constructors, and imports from the MODULES only.
function(lumarq_kernel_driver name)
    cmake_parse_arguments(ARG "" "" "SOURCES;IMPORTS;MODULES" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".sys")
    # No exceptions, RTTI or guarded statics: nothing in the kernel runs the
    # runtime support they need; global constructors would never be run.
    target_compile_options(${name} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>
        -fno-stack-protector -ffreestanding)
    target_link_options(${name} PRIVATE
        -nostdlib -Wl,--subsystem,native -Wl,--entry,DriverEntry -Wl,--exclude-all-symbols
        -Wl,--no-insert-timestamp)
    # libgcc only for the compiler's own helpers (stack probes); it imports nothing.
    target_link_libraries(${name} PRIVATE ${ARG_IMPORTS} gcc)

    add_test(NAME ${LUMARQ_ARCH}.${name}_image
        COMMAND sh "${CMAKE_SOURCE_DIR}/cmake/check-kernel-image.sh" "${LUMARQ_OBJDUMP}" "${LUMARQ_NM}"
            $<TARGET_FILE:${name}> ${ARG_MODULES})
    set_tests_properties(${LUMARQ_ARCH}.${name}_image PROPERTIES LABELS "${LUMARQ_ARCH}" TIMEOUT 60)
endfunction()

# lumarq_guarded_unit(<target> <source> [DEPENDS <headers>]): a static library
# of one source built by clang-14 for x86_64 Windows with structured
# exception handling, since GCC has no __try. The unit includes nothing of
# the C++ library (clang finds none for this target) and calls every access
# it guards (-fno-builtin keeps memcpy a call: only faults in called
# functions are caught).
find_program(LUMARQ_CLANG clang-14 REQUIRED)
function(lumarq_guarded_unit target source)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    get_filename_component(name "${source}" NAME_WE)
    get_filename_component(input "${source}" ABSOLUTE)
    set(object "${CMAKE_CURRENT_BINARY_DIR}/${name}.guarded.obj")
    add_custom_command(OUTPUT "${object}"
        COMMAND "${LUMARQ_CLANG}" --target=x86_64-w64-windows-gnu -fms-extensions -fexceptions -fno-builtin
            -fno-rtti -ffreestanding -fno-stack-protector -std=c++17 -O2 -Wall -Werror
            -I "${CMAKE_SOURCE_DIR}" -c "${input}" -o "${object}"
        DEPENDS "${input}" ${ARG_DEPENDS}
        COMMENT "Building the guarded unit ${name} with clang"
        VERBATIM)
    set_source_files_properties("${object}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    add_library(${target} STATIC "${object}")
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()
