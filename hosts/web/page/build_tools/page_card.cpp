// page-card OUT WIDTHxHEIGHT: the title picture at full brightness, scaled
// to WIDTH x HEIGHT with the window's sharp scaling (a 4:3 size shows it
// as a 4:3 monitor does), written as an 8-bit RGB PNG: the picture a link
// to the page previews with. Errors name the file: "page-card: output:
// PATH: REASON".
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "display/sharp_scale.h"
#include "hosts/web/poster.h"

namespace {

constexpr int kMaxSide = 4096;

bool ParseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = strtol(text, &end, 10);
    if (end == text || *end != 'x') return false;
    const char* rest = end + 1;
    const long h = strtol(rest, &end, 10);
    if (end == rest || *end != 0 || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// libpng's errors end the run, naming the file it was writing.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    fprintf(stderr, "page-card: output: %s: %s\n", static_cast<const char*>(png_get_error_ptr(png)), message);
    exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc != 3 || !ParseSize(argv[2], width, height)) {
        fprintf(stderr, "usage: page-card OUT.png WIDTHxHEIGHT (each 1-%d)\n", kMaxSide);
        return 2;
    }
    const char* path = argv[1];
    auto image = std::make_unique<display::Image>();
    web::PosterImage(*image);
    std::vector<uint32_t> scaled(static_cast<size_t>(width) * height);
    display::SharpScaler scaler;
    scaler.Scale(*image, scaled.data(), static_cast<size_t>(width), width, height);

    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        fprintf(stderr, "page-card: output: %s: %s\n", path, strerror(errno));
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(path), PngError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = scaled.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(from[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(from[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(from[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fclose(file) != 0) {
        fprintf(stderr, "page-card: output: %s: %s\n", path, strerror(errno));
        return 1;
    }
    return 0;
}
