# The host tree: programs for the build machine that turn the text sources
# under data/ into the binary files the package ships. The Windows trees run
# them from ${LUMARQ_HOST_BIN} (this tree's bin/). Their logic is unit-tested
# in the native tree.

enable_language(CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_options(-Wall -Wextra)

add_subdirectory(data/tools/imagegen)
add_subdirectory(data/tools/skingen)
add_subdirectory(data/tools/fontgen)
add_subdirectory(data/tools/storegen)
