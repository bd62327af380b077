// skingen <layout.txt> <glyphs.txt> <output folder>: makes the shipped skins,
// each into <output folder>/<skin folder>/.
// skingen --list-icons <glyphs.txt> <output.bmp>: makes the channel list's
// row icons.
#include <iostream>
#include <stdexcept>
#include <string>

#include "ListIcons.h"
#include "SkinBuilder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: skingen <layout.txt> <glyphs.txt> <output folder>\n"
                     "       skingen --list-icons <glyphs.txt> <output.bmp>\n";
        return 2;
    }
    try {
        if (std::string(argv[1]) == "--list-icons")
            skingen::WriteListIcons(argv[2], argv[3]);
        else
            skingen::WriteSkins(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "skingen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
