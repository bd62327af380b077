// skingen <layout.txt> <glyphs.txt> <output folder>: makes the shipped skins,
// each into <output folder>/<skin folder>/.
#include <iostream>
#include <stdexcept>

#include "SkinBuilder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: skingen <layout.txt> <glyphs.txt> <output folder>\n";
        return 2;
    }
    try {
        skingen::WriteSkins(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "skingen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
