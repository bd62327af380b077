// bmpgen <picture.txt> <output.bmp>: makes a bitmap file from the first image
// of a text picture.
#include "BmpFile.h"
#include "PictureTool.h"

int main(int argc, char** argv) {
    return imagegen::RunPictureTool(argc, argv, "bmpgen", imagegen::MakeBmpFile);
}
