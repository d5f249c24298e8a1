// PNG files of the scan-out through libpng: 8-bit RGB, optionally stretched
// by whole factors so that a viewer with square pixels sees the 4:3 screen.
// The file is written under a temporary name and renamed into place, so a
// failed write leaves nothing behind.
#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "display/png_file.h"

namespace display {

namespace {

void ReportLibpngError(png_structp png, png_const_charp message) {
    fprintf(stderr, "PNG: %s\n", message);
    longjmp(png_jmpbuf(png), 1);
}

// Everything libpng touches between setjmp and a longjmp lives here, so no
// destructor is skipped by the jump.
bool Encode(FILE* file, const Image& image, uint8_t scaleX, uint8_t scaleY, uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportLibpngError, nullptr);
    if (png == nullptr) {
        fprintf(stderr, "PNG: out of memory\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, uint32_t{image.width} * scaleX, uint32_t{image.height} * scaleY, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint16_t y = 0; y < image.height; ++y) {
        const uint8_t* source = image.rgb + 3 * uint32_t{y} * image.width;
        uint8_t* to = row;
        for (uint16_t x = 0; x < image.width; ++x) {
            for (uint8_t copy = 0; copy < scaleX; ++copy, to += 3) {
                memcpy(to, source + 3 * x, 3);
            }
        }
        for (uint8_t copy = 0; copy < scaleY; ++copy) {
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const char* path, const Image& image, uint8_t scaleX, uint8_t scaleY) {
    if (image.width == 0 || image.height == 0 || image.width > kMaxWidth || image.height > kMaxHeight ||
        scaleX == 0 || scaleY == 0) {
        fprintf(stderr, "%s: no picture to write (%ux%u, stretch %ux%u)\n", path, image.width, image.height,
                scaleX, scaleY);
        return false;
    }
    const std::string temporary = std::string(path) + ".part";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "%s: %s\n", temporary.c_str(), strerror(errno));
        return false;
    }
    std::vector<uint8_t> row(3 * size_t{image.width} * scaleX);
    bool written = Encode(file, image, scaleX, scaleY, row.data());
    if (fclose(file) != 0 && written) {
        fprintf(stderr, "%s: %s\n", temporary.c_str(), strerror(errno));
        written = false;
    }
    if (written && rename(temporary.c_str(), path) != 0) {
        fprintf(stderr, "%s: %s\n", path, strerror(errno));
        written = false;
    }
    if (!written) {
        remove(temporary.c_str());
    }
    return written;
}

}  // namespace display
