// picture-generator: draws the title picture and writes it as the indexed
// PNG that is kept in the source tree (assets/title.png).
//   picture-generator OUTPUT.png
#include <cstdio>
#include <string>
#include <vector>

#include "indexed_png.h"
#include "title_art.h"
#include "title_png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    static picture::TitleArt art;
    std::string error;
    if (!picture::DrawTitle(art, error)) {
        std::fprintf(stderr, "picture-generator: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> file;
    if (!picture::EncodeTitlePng(art, file, error) || !picture::WriteFileBytes(argv[1], file, error)) {
        std::fprintf(stderr, "picture-generator: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
