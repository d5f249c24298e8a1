// PNG files of the scan-out through libpng: 8-bit RGB, optionally stretched
// (by whole factors, or to any size by nearest pixels) so that a viewer with
// square pixels sees the 4:3 screen.
// WritePng's file goes out through an OutputFile: a failed write leaves
// whatever was at the path as it was.
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "recording/png_file.h"

#include "results/messages.h"
#include "results/output_file.h"
#include "results/stop_flag.h"

namespace recording {

namespace {

// libpng's failure becomes the encoder's reason; the jump leaves Encode.
void KeepLibpngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = std::string("libpng: ") + message;
    longjmp(png_jmpbuf(png), 1);
}

// Everything libpng touches between setjmp and a longjmp lives here, so no
// destructor is skipped by the jump. `fill(y, row)` writes output row `y`'s
// RGB bytes into `row`, or leaves it as the row before when it returns
// false.
template <typename Fill>
bool Encode(FILE* file, uint32_t outWidth, uint32_t outHeight, uint8_t* row, Fill fill, std::string& reason) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, KeepLibpngError, nullptr);
    if (png == nullptr) {
        reason = "libpng: out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        if (info == nullptr) reason = "libpng: out of memory";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, outWidth, outHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < outHeight; ++y) {
        fill(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePng(FILE* file, const display::Image& image, uint32_t outWidth, uint32_t outHeight, std::string& reason) {
    if (image.width == 0 || image.height == 0 || image.width > display::kMaxWidth ||
        image.height > display::kMaxHeight || outWidth == 0 || outHeight == 0 || outWidth > kMaxPngSide ||
        outHeight > kMaxPngSide) {
        reason = "cannot write a " + std::to_string(image.width) + "x" + std::to_string(image.height) + " picture as " +
                 std::to_string(outWidth) + "x" + std::to_string(outHeight);
        return false;
    }
    std::vector<uint32_t> columns(outWidth);
    for (uint32_t x = 0; x < outWidth; ++x) {
        columns[x] = static_cast<uint32_t>((2 * uint64_t{x} + 1) * image.width / (2 * uint64_t{outWidth}));
    }
    std::vector<uint8_t> row(3 * size_t{outWidth});
    uint32_t built = UINT32_MAX;  // the source row `row` holds
    const auto fill = [&](uint32_t y, uint8_t* out) {
        const uint32_t sourceY =
            static_cast<uint32_t>((2 * uint64_t{y} + 1) * image.height / (2 * uint64_t{outHeight}));
        if (sourceY == built) return;
        const uint8_t* source = image.rgb + 3 * size_t{sourceY} * image.width;
        for (uint32_t x = 0; x < outWidth; ++x) memcpy(out + 3 * size_t{x}, source + 3 * size_t{columns[x]}, 3);
        built = sourceY;
    };
    return Encode(file, outWidth, outHeight, row.data(), fill, reason);
}

bool EncodePngWords(FILE* file, const uint32_t* words, uint32_t width, uint32_t height, std::string& reason) {
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide) {
        reason = "cannot write a picture of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    std::vector<uint8_t> row(3 * size_t{width});
    const auto fill = [&](uint32_t y, uint8_t* out) {
        const uint32_t* source = words + size_t{y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            out[3 * x] = static_cast<uint8_t>(source[x] >> 16);
            out[3 * x + 1] = static_cast<uint8_t>(source[x] >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(source[x]);
        }
    };
    return Encode(file, width, height, row.data(), fill, reason);
}

namespace {
// A PNG at `path` through a result file: `encode` writes it into the
// file's stream; on failure the path keeps what it held.
template <typename Encode>
bool WriteResult(const char* label, const std::string& path, const Encode& encode) {
    results::OutputFile file;
    if (!file.Open(label, path)) return false;
    FILE* stream = file.Stream();
    std::string reason = "cannot make a stream of the file";
    if (stream == nullptr || !encode(stream, reason)) {
        if (!results::OutputsStopped()) file.ReportFailure(reason.c_str());
        file.Discard();
        return false;
    }
    return file.Commit();
}
}  // namespace

bool WritePng(const char* path, const display::Image& image, uint8_t scaleX, uint8_t scaleY, const char* label) {
    if (image.width == 0 || image.height == 0 || image.width > display::kMaxWidth ||
        image.height > display::kMaxHeight || scaleX == 0 || scaleY == 0) {
        const std::string reason = "no picture to write (" + std::to_string(image.width) + "x" +
                                   std::to_string(image.height) + ", stretch " + std::to_string(scaleX) + "x" +
                                   std::to_string(scaleY) + ")";
        results::ReportOutputFailure(label, path, reason.c_str());
        return false;
    }
    return WriteResult(label, path, [&](FILE* stream, std::string& reason) {
        return EncodePng(stream, image, uint32_t{image.width} * scaleX, uint32_t{image.height} * scaleY, reason);
    });
}

bool WritePngWords(const char* label, const std::string& path, const uint32_t* words, uint32_t width, uint32_t height) {
    return WriteResult(label, path, [&](FILE* stream, std::string& reason) {
        return EncodePngWords(stream, words, width, height, reason);
    });
}

}  // namespace recording
