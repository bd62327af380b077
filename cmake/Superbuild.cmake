include(ExternalProject)

# Tools that run on the build machine while the Windows trees build: they
# make the package's binary data (icons, cursors, pictures, fonts) from the
# text sources under data/.
ExternalProject_Add(host
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/host"
    CMAKE_ARGS
        "-DLUMARQ_HOST_TOOLS=ON"
        "-DCMAKE_CXX_COMPILER=clang++-14"
        "-DCMAKE_BUILD_TYPE=Release"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

set(LUMARQ_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix of this build; tests and the run script use it, never the user's")

foreach(arch i686 x86_64)
    ExternalProject_Add(windows-${arch}
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${CMAKE_BINARY_DIR}/${arch}"
        CMAKE_ARGS
            "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-${arch}.cmake"
            "-DCMAKE_BUILD_TYPE=$<IF:$<BOOL:${CMAKE_BUILD_TYPE}>,${CMAKE_BUILD_TYPE},RelWithDebInfo>"
            "-DLUMARQ_WINEPREFIX=${LUMARQ_WINEPREFIX}"
            "-DLUMARQ_HOST_BIN=${CMAKE_BINARY_DIR}/host/bin"
        DEPENDS host
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        USES_TERMINAL_BUILD ON)
endforeach()

# The native tree: the window-free code built by clang with AddressSanitizer
# and UndefinedBehaviorSanitizer, its unit tests and the fuzz targets.
ExternalProject_Add(native
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/native"
    CMAKE_ARGS
        "-DLUMARQ_NATIVE=ON"
        "-DCMAKE_C_COMPILER=clang-14"
        "-DCMAKE_CXX_COMPILER=clang++-14"
        "-DCMAKE_BUILD_TYPE=$<IF:$<BOOL:${CMAKE_BUILD_TYPE}>,${CMAKE_BUILD_TYPE},RelWithDebInfo>"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)

# One CTest run covers the three trees.
enable_testing()
file(WRITE "${CMAKE_BINARY_DIR}/trees.cmake"
    "subdirs(\"${CMAKE_BINARY_DIR}/i686\" \"${CMAKE_BINARY_DIR}/x86_64\" \"${CMAKE_BINARY_DIR}/native\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_BINARY_DIR}/trees.cmake")
