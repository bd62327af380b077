// icongen <picture.txt> <output.ico|output.cur>: makes an icon or cursor file
// from a text picture.
#include "IconFile.h"
#include "PictureTool.h"

int main(int argc, char** argv) {
    return imagegen::RunPictureTool(argc, argv, "icongen", imagegen::MakeIconFile);
}
