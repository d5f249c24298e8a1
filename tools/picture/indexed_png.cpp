// libpng glue for the title picture's indexed PNG: in-memory decode and a
// byte-for-byte reproducible encode.
#include "indexed_png.h"

#include "results/input_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace picture {

// Adding 31 before the division rounds to the nearest: 32 gives 8191 / 63 = 130, where the exact
// quotient is about 129.5. The input must be 0-63; 64 would come to 259 and wrap to 3 in the cast.
uint8_t Scale6To8(uint8_t value) { return static_cast<uint8_t>((value * 255 + 31) / 63); }

// Finds the nearest 6-bit value, then scales it back to see whether it is exact. 130 gives 32,
// which scales to 130 and passes; 131 also gives 32 and fails. Neighbouring 6-bit values lie about
// 4 apart in 8 bits, so no other candidate need be tried. On false, out keeps its old value.
bool Scale8To6(uint8_t value, uint8_t& out) {
    const uint8_t candidate = static_cast<uint8_t>((value * 63 + 127) / 255);
    if (Scale6To8(candidate) != value) return false;
    out = candidate;
    return true;
}

namespace {

constexpr png_uint_32 kMaxPictureWidth = 320;
constexpr png_uint_32 kMaxPictureHeight = 200;
constexpr png_uint_32 kMaxCachedChunks = 16;
constexpr png_alloc_size_t kMaxChunkBytes = 64 * 1024;

struct ReadCursor {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

// Hands libpng the next length bytes and moves the cursor on. A request past the end goes through
// png_error, which lands in KeepError and does not return, so the copy is not reached.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->offset + length > cursor->bytes->size()) {
        png_error(png, "file ends inside the image");
    }
    std::memcpy(data, cursor->bytes->data() + cursor->offset, length);
    cursor->offset += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector has nothing to flush, but a null callback would make libpng use its default, which
// takes the I/O pointer for a FILE.
void FlushNothing(png_structp) {}

// libpng reports through longjmp; keep its message for the caller.
void KeepError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // An error callback must not return to libpng; this jumps back to the setjmp of the running
    // decode or encode, which frees the structs.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool DecodeIndexedPng(const std::vector<uint8_t>& file, IndexedImage& image, std::string& error) {
    // The size is tested first because png_sig_cmp reads 8 bytes.
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, KeepError, IgnoreWarning);
    if (png == nullptr) {
        error = "libpng could not start";
        return false;
    }
    // Before any chunk is read: the picture is 320x200, so a header that
    // declares more is refused before its rows are allocated, and no
    // ancillary chunk is held in memory beyond these bounds. The picture
    // needs none of them, so all but the palette's transparency are
    // skipped unread: this libpng's text reader allocates (and clears) a
    // text chunk's declared length, up to 2 GB, whatever the bounds say.
    png_set_user_limits(png, kMaxPictureWidth, kMaxPictureHeight);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng could not start";
        return false;
    }
    ReadCursor cursor{&file, 0};
    std::vector<png_bytep> rows;
    // Zero on the first pass; a libpng error in the calls below comes back here with nonzero and
    // its message already in error. By then image may be partly filled, so its contents mean
    // nothing when false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &cursor, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The row layout below counts on one byte per pixel.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "expected an 8-bit palette-indexed PNG";
        return false;
    }
    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &paletteSize) != PNG_INFO_PLTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "the PNG has no palette";
        return false;
    }
    image.width = width;
    image.height = height;
    // The palette array belongs to info, so it is copied out before the structs are destroyed.
    image.paletteRgb8.assign(static_cast<size_t>(paletteSize) * 3, 0);
    for (int i = 0; i < paletteSize; ++i) {
        image.paletteRgb8[3 * i] = palette[i].red;
        image.paletteRgb8[3 * i + 1] = palette[i].green;
        image.paletteRgb8[3 * i + 2] = palette[i].blue;
    }
    // Lets png_read_image merge the passes of an interlaced file; it has to be set before
    // png_read_update_info.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + static_cast<size_t>(y) * width;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last row still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool EncodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& file, std::string& error) {
    const size_t entries = image.paletteRgb8.size() / 3;
    if (entries == 0 || entries > 256 || image.paletteRgb8.size() % 3 != 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        error = "image and palette sizes do not fit together";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepError, IgnoreWarning);
    if (png == nullptr) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng could not start";
        return false;
    }
    // WriteToMemory appends, so old contents would end up ahead of the PNG signature.
    file.clear();
    png_color palette[256];
    for (size_t i = 0; i < entries; ++i) {
        palette[i].red = image.paletteRgb8[3 * i];
        palette[i].green = image.paletteRgb8[3 * i + 1];
        palette[i].blue = image.paletteRgb8[3 * i + 2];
    }
    std::vector<png_const_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, WriteToMemory, FlushNothing);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, static_cast<int>(entries));
    png_write_info(png, info);
    // The cast satisfies libpng's signature; the rows are read, not changed.
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), image.height);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    return results::ReadFile(path, SIZE_MAX, bytes, error);
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // fclose runs even after a short write, so the handle is released, and its own result counts
    // because buffered bytes may reach the disk only then. A failed write leaves the incomplete
    // file in place.
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace picture
