// skingen <layout.txt> <glyphs.txt> <output folder>: makes the shipped skins,
// each into <output folder>/<skin folder>/. Each file is only replaced when
// complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "Glyphs.h"
#include "SkinBuilder.h"
#include "SkinLayout.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: skingen <layout.txt> <glyphs.txt> <output folder>\n";
        return 2;
    }
    try {
        std::ifstream layoutIn(argv[1]), glyphsIn(argv[2]);
        if (!layoutIn) throw std::runtime_error(std::string("cannot open ") + argv[1]);
        if (!glyphsIn) throw std::runtime_error(std::string("cannot open ") + argv[2]);
        const skingen::GlyphSet glyphs = skingen::ReadGlyphs(glyphsIn);
        const std::string sourceDir = fs::path(argv[1]).parent_path().string();
        for (const skingen::SkinLayout& skin : skingen::ReadSkinLayouts(layoutIn)) {
            const fs::path folder = fs::path(argv[3]) / skin.folder;
            fs::create_directories(folder);
            for (const auto& [name, bytes] : skingen::BuildSkin(skin, glyphs, sourceDir.empty() ? "." : sourceDir)) {
                const fs::path target = folder / name;
                const fs::path temporary = folder / (name + ".tmp");
                {
                    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
                }
                fs::rename(temporary, target);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "skingen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
