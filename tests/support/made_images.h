// Small pictures made in memory for the maker's tests and benchmark: PNG
// and JPEG encodings of RGB pixels, and pictures that look like a photo
// (smooth gradients with grain) or a drawing (flat areas of few colours).
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testing_support {

struct Rgb {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel
};

inline std::vector<uint8_t> EncodePng(const Rgb& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr);
    std::vector<uint8_t> file(size);
    png_image_write_to_memory(&png, file.data(), &size, 0, image.pixels.data(), 0, nullptr);
    file.resize(size);
    return file;
}

inline std::vector<uint8_t> EncodeJpeg(const Rgb& image, int quality = 90) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&image.pixels[static_cast<size_t>(cinfo.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> file(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return file;
}

// Sky-like gradients, a lit sphere and a fine grain, so quantising it needs
// many colours and dithering: the kind of picture a camera gives.
inline Rgb PhotoLike(uint32_t width, uint32_t height) {
    Rgb image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double r = 40 + 180 * v, g = 90 + 120 * u * (1 - v), b = 220 - 150 * v;
            const double dx = u - 0.6, dy = v - 0.45, d = std::sqrt(dx * dx + dy * dy);
            if (d < 0.25) {
                const double light = 1.0 - d / 0.25;
                r = 200 * light + 30;
                g = 120 * light + 20;
                b = 60 * light + 10;
            }
            seed = seed * 1103515245u + 12345u;
            const double grain = static_cast<double>((seed >> 16) & 15) - 7.5;
            const double c[3] = {r + grain, g + grain, b + grain};
            for (int k = 0; k < 3; ++k) {
                image.pixels[(static_cast<size_t>(y) * width + x) * 3 + k] =
                    static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, c[k]))));
            }
        }
    }
    return image;
}

// Upright bands of the given colours, each drawn flat.
inline Rgb Bands(uint32_t width, uint32_t height, const std::vector<std::array<uint8_t, 3>>& colours) {
    Rgb image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto& c = colours[x * colours.size() / width];
            for (int k = 0; k < 3; ++k) image.pixels[(static_cast<size_t>(y) * width + x) * 3 + k] = c[k];
        }
    }
    return image;
}

}  // namespace testing_support
