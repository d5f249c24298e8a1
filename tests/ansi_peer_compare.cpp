// Compares a credits screen as an independent ANSI renderer drew it (a PNG
// of 80 x rows cells) with our text cells (vram.bin) in our DAC's colours
// (dac.bin): for every cell of a space or a block character, the colours
// where the glyph is solid. Prints the first differing cell.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

bool ReadPng(const char* path, std::vector<Rgb>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // The format is set between the two libpng calls because PNG_IMAGE_SIZE and the final read
    // both depend on it; a palette or grey picture then also arrives as three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = {buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]};
    return true;
}

bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return false;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: ansi_peer_compare PEER.png vram.bin dac.bin\n");
        return 2;
    }
    std::vector<Rgb> peer;
    int width, height;
    std::vector<unsigned char> cells, dac;
    // The tests run left to right and stop at the first failure, so width and height are used only
    // after ReadPng has set them. 768 is 256 DAC entries of 3 bytes; 8000 is 80 x 50 cells of 2
    // bytes.
    if (!ReadPng(argv[1], peer, width, height) || !ReadFile(argv[2], cells) || !ReadFile(argv[3], dac) ||
        dac.size() != 768 || cells.size() != 8000) {
        fprintf(stderr, "ansi_peer_compare: cannot read the inputs\n");
        return 2;
    }
    // The text attribute's colours through the default attribute palette.
    static const int kAttributeToDac[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    // DAC levels run from 0 to 63 and are scaled to 0 to 255, with 31 added to round to the
    // nearest: 42 gives (10710 + 31) / 63 = 170. Colour 6 reads entry 0x14, bytes 60 to 62.
    auto colour = [&](int c) {
        const unsigned char* e = &dac[3 * kAttributeToDac[c]];
        return Rgb{(e[0] * 255 + 31) / 63, (e[1] * 255 + 31) / 63, (e[2] * 255 + 31) / 63};
    };
    const int cellWidth = width / 80;
    // Cells of 16 lines are assumed where they divide the height, else cells of 8: 400 lines give
    // 25 rows of 16, 200 lines give 25 rows of 8.
    const int rows = height / 16 > 0 && height % 16 == 0 ? height / 16 : height / 8;
    const int cellHeight = height / rows;
    int compared = 0;
    for (int row = 0; row < rows && row < 50; ++row) {
        for (int column = 0; column < 80; ++column) {
            const unsigned char ch = cells[2 * (row * 80 + column)], attr = cells[2 * (row * 80 + column) + 1];
            // The low four bits are the foreground and bits 4 to 6 the background; bit 7 is left
            // out, so 0x9E gives colour 14 on colour 1.
            const Rgb fg = colour(attr & 0x0F), bg = colour((attr >> 4) & 0x07);
            // Expected colours at the centres of the cell's four quarters.
            Rgb expect[4];
            switch (ch) {
                case ' ': expect[0] = expect[1] = expect[2] = expect[3] = bg; break;
                case 0xDB: expect[0] = expect[1] = expect[2] = expect[3] = fg; break;
                case 0xDF: expect[0] = expect[1] = fg, expect[2] = expect[3] = bg; break;  // upper half
                case 0xDC: expect[0] = expect[1] = bg, expect[2] = expect[3] = fg; break;  // lower half
                default: continue;
            }
            for (int q = 0; q < 4; ++q) {
                // Quarters 0 and 1 are the upper ones, 2 and 3 the lower. In an 8 x 16 cell the
                // samples lie at x 2 or 6 and y 4 or 12, away from the edges.
                const int x = column * cellWidth + (q % 2 == 0 ? cellWidth / 4 : 3 * cellWidth / 4);
                const int y = row * cellHeight + (q < 2 ? cellHeight / 4 : 3 * cellHeight / 4);
                const Rgb got = peer[static_cast<size_t>(y) * width + x];
                if (!(got == expect[q])) {
                    fprintf(stderr,
                            "first difference at column %d, row %d (character %02X, attribute %02X): "
                            "peer has %d,%d,%d, ours %d,%d,%d\n",
                            column + 1, row + 1, ch, attr, got.r, got.g, got.b, expect[q].r, expect[q].g, expect[q].b);
                    return 1;
                }
            }
            ++compared;
        }
    }
    printf("%d cells agree\n", compared);
    // A screen without a comparable cell fails too, since nothing was checked.
    return compared > 0 ? 0 : 1;
}
