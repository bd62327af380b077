/*
 * Parses a text picture in one pass into images whose pixels are already full colours. One palette
 * serves the whole file, and a colour must be given before the first row that uses it. Rows go to
 * the image opened last, so its size must come before them. Whether an image has all its rows is
 * checked when the next one opens and again at the end of the input. The first fault ends the
 * reading with a std::runtime_error that carries the line number.
 */
#include "TextPicture.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace imagegen {
namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// The digits are checked first because std::stoul would also take a sign, a prefix or leading
// spaces. FF800040 gives red 255, green 128, blue 0 and alpha 64.
Rgba ParseColour(const std::string& hex, int line) {
    if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail(line, "colour must be RRGGBBAA in hex, not \"" + hex + "\"");
    const unsigned long v = std::stoul(hex, nullptr, 16);
    Rgba c;
    c.r = static_cast<uint8_t>(v >> 24);
    c.g = static_cast<uint8_t>(v >> 16);
    c.b = static_cast<uint8_t>(v >> 8);
    c.a = static_cast<uint8_t>(v);
    return c;
}

}  // namespace

TextPicture ReadTextPicture(std::istream& in) {
    TextPicture picture;
    std::map<char, Rgba> palette;
    TextImage* open = nullptr;
    int lineNo = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        // A carriage return left on a row would count as one more cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a '#' in the first column makes a comment, so '#' can still name a colour and stand
        // in a row.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "kind") {
            std::string kind;
            words >> kind;
            if (kind == "icon") {
                picture.isCursor = false;
            } else if (kind == "cursor" && (words >> picture.hotspotX >> picture.hotspotY)) {
                picture.isCursor = true;
            } else {
                Fail(lineNo, "kind is \"icon\" or \"cursor <x> <y>\"");
            }
        } else if (keyword == "colour") {
            std::string name, hex;
            if (!(words >> name >> hex) || name.size() != 1) Fail(lineNo, "colour <one character> <RRGGBBAA>");
            // Giving a name again changes later rows only, since earlier pixels hold copies of the
            // old colour.
            palette[name[0]] = ParseColour(hex, lineNo);
        } else if (keyword == "image") {
            if (open && static_cast<int>(open->pixels.size()) != open->width * open->height)
                Fail(lineNo, "the image before has too few rows");
            TextImage image;
            if (!(words >> image.width >> image.height) || image.width < 1 || image.width > 256 ||
                image.height < 1 || image.height > 256)
                Fail(lineNo, "image <width> <height>, each 1..256");
            picture.images.push_back(image);
            // Set anew after each push_back, because the vector may move its images when it grows.
            open = &picture.images.back();
        } else if (keyword == "row") {
            if (!open) Fail(lineNo, "row before any image");
            // The row's characters follow the one space after the keyword.
            const std::string cells = line.size() > 4 ? line.substr(4) : std::string();
            // The cells are taken as they stand, so a trailing space makes the row too long.
            if (static_cast<int>(cells.size()) != open->width) Fail(lineNo, "row length differs from the width");
            // Rows are added whole, so the pixel count is a multiple of the width and this test
            // before adding is enough.
            if (static_cast<int>(open->pixels.size()) >= open->width * open->height) Fail(lineNo, "too many rows");
            for (char c : cells) {
                const auto found = palette.find(c);
                if (found == palette.end()) Fail(lineNo, std::string("no colour named '") + c + "'");
                open->pixels.push_back(found->second);
            }
        } else {
            Fail(lineNo, "unknown keyword \"" + keyword + "\"");
        }
    }
    // Has to come before the next check, as without an image there is nothing open to read.
    if (picture.images.empty()) Fail(lineNo, "no image");
    if (static_cast<int>(open->pixels.size()) != open->width * open->height) Fail(lineNo, "the last image has too few rows");
    return picture;
}

}  // namespace imagegen
