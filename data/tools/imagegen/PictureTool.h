// The command line shared by the picture tools: <tool> <picture.txt> <output>
// reads a text picture, makes the file and only replaces the output when it
// is complete. Exit code 0 done, 1 failed, 2 wrong arguments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TextPicture.h"

namespace imagegen {

template <typename Maker>
int RunPictureTool(int argc, char** argv, const char* toolName, Maker make) {
    if (argc != 3) {
        std::cerr << "usage: " << toolName << " <picture.txt> <output>\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error("cannot open");
        const std::vector<uint8_t> bytes = make(ReadTextPicture(in));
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

}  // namespace imagegen
