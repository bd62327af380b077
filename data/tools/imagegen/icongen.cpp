// icongen <picture.txt> <output.ico|output.cur>: makes an icon or cursor file
// from a text picture. The output is only replaced when complete.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "IconFile.h"
#include "TextPicture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: icongen <picture.txt> <output>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error("cannot open");
        const auto bytes = imagegen::MakeIconFile(imagegen::ReadTextPicture(in));
        const std::string temporary = std::string(argv[2]) + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), argv[2]) != 0) throw std::runtime_error("cannot replace the output");
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
