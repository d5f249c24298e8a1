// PNG through libpng's row reader and JPEG through libjpeg, both reading
// from memory, reporting through their longjmp error paths, and bounded by
// the declared size before a row is allocated.
#include "image_decode.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE and size_t declared first

#include <csetjmp>
#include <cstring>

namespace maker {
namespace {

std::string SizeText(uint64_t width, uint64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

bool CheckSize(uint64_t width, uint64_t height, std::string& error) {
    if (width == 0 || height == 0) {
        error = "the picture has no pixels (" + SizeText(width, height) + ")";
        return false;
    }
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        error = "the picture is " + SizeText(width, height) + " pixels; at most " + std::to_string(kMaxImageSide) +
                " a side and " + std::to_string(kMaxImagePixels / 1000000) + " million in all are read";
        return false;
    }
    return true;
}

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// ------------------------------------------------------------------ PNG

struct PngCursor {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
    if (length > cursor->bytes->size() - cursor->offset) png_error(png, "the file ends inside the picture");
    std::memcpy(data, cursor->bytes->data() + cursor->offset, length);
    cursor->offset += length;
}

void PngKeepError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

// Everything that may be allocated lives outside the setjmp frame, so the
// longjmp back leaves nothing to leak.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> decoded;
    std::vector<png_bytep> rows;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool DecodePng(const std::vector<uint8_t>& file, RgbImage& image, std::string& error) {
    // The header is read here first, so the bounds name the declared size
    // in the refusal rather than in libpng's words.
    if (file.size() < 24 || std::memcmp(file.data() + 12, "IHDR", 4) != 0) {
        error = "not a readable PNG: it has no header chunk";
        return false;
    }
    if (!CheckSize(BigEndian32(file.data() + 16), BigEndian32(file.data() + 20), error)) return false;

    std::string pngError;
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, PngKeepError, PngIgnoreWarning);
    if (reader.png == nullptr) {
        error = "libpng could not start";
        return false;
    }
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr) {
        error = "libpng could not start";
        return false;
    }
    png_structp png = reader.png;
    png_infop info = reader.info;
    // The same bounds again inside libpng, and none of the ancillary chunks
    // (text, colour profiles) held: the picture is drawn without them, and
    // libpng's text reader allocates what a chunk declares. The palette's
    // transparency is kept, since it says which pixels show the background.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, 64);
    png_set_chunk_malloc_max(png, 1024 * 1024);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte kTrns[] = {'t', 'R', 'N', 'S', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kTrns, 1);
    PngCursor cursor{&file, 0};
    png_set_read_fn(png, &cursor, PngRead);
    if (setjmp(png_jmpbuf(png))) {
        error = "not a readable PNG: " + pngError;
        return false;
    }
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        error = "not a readable PNG: an unexpected pixel layout";
        return false;
    }
    reader.decoded.resize(static_cast<size_t>(width) * height * 4);
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        reader.rows[y] = reader.decoded.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, reader.rows.data());
    png_read_end(png, nullptr);

    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    const uint8_t* in = reader.decoded.data();
    uint8_t* out = image.rgb.data();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, in += 4, out += 3) {
        const unsigned alpha = in[3];
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((in[c] * alpha + 127) / 255);
    }
    return true;
}

// ----------------------------------------------------------------- JPEG

// A progressive file may hold any number of scans, each one a pass over the
// whole picture: far more than any encoder writes is taken as hostile.
constexpr int kMaxJpegScans = 256;
constexpr long kMaxJpegWorkingBytes = 512L * 1024 * 1024;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    std::string message;
    bool corrupt = false;
};

void JpegFail(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    errors->message = text;
    std::longjmp(errors->jump, 1);
}

// libjpeg only warns about damaged data and goes on with grey blocks; a
// damaged file is refused instead, so no group releases a half-grey title.
// Its other warnings (an unknown JFIF version, stray bytes between
// markers) leave the picture whole.
bool DamagedData(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION: return true;
        default: return false;
    }
}

void JpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (errors->corrupt || !DamagedData(cinfo->err->msg_code)) return;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    errors->message = text;
    errors->corrupt = true;
}

void JpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        errors->message = "more than " + std::to_string(kMaxJpegScans) + " scans";
        std::longjmp(errors->jump, 1);
    }
}

struct JpegReader {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    std::vector<uint8_t> row;
    bool created = false;
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

bool DecodeJpeg(const std::vector<uint8_t>& file, const ShrinkChoice& shrink, RgbImage& image, std::string& error) {
    JpegReader reader;
    jpeg_decompress_struct& cinfo = reader.cinfo;
    cinfo.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = JpegFail;
    reader.errors.manager.emit_message = JpegMessage;
    if (setjmp(reader.errors.jump)) {
        error = "not a readable JPEG: " + reader.errors.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    reader.created = true;
    cinfo.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    reader.progress.progress_monitor = JpegProgress;
    cinfo.progress = &reader.progress;
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!CheckSize(cinfo.image_width, cinfo.image_height, error)) return false;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    const unsigned denominator = shrink ? shrink(cinfo.image_width, cinfo.image_height) : 1;
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator == 2 || denominator == 4 || denominator == 8 ? denominator : 1;
    jpeg_start_decompress(&cinfo);
    const unsigned channels = static_cast<unsigned>(cinfo.output_components);
    if (channels != (cmyk ? 4u : 3u)) {
        error = "not a readable JPEG: an unexpected colour layout";
        return false;
    }
    image.width = cinfo.output_width;
    image.height = cinfo.output_height;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    reader.row.resize(static_cast<size_t>(image.width) * channels);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* out = image.rgb.data() + static_cast<size_t>(cinfo.output_scanline) * image.width * 3;
        JSAMPROW rowPointer = reader.row.data();
        jpeg_read_scanlines(&cinfo, &rowPointer, 1);
        if (reader.errors.corrupt) break;
        if (!cmyk) {
            std::memcpy(out, reader.row.data(), static_cast<size_t>(image.width) * 3);
            continue;
        }
        // Photo editors store CMYK JPEGs inverted (as Adobe's marker says),
        // so each stored byte is already the ink's complement.
        const bool inverted = cinfo.saw_Adobe_marker != 0;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &reader.row[4 * x];
            const unsigned k = inverted ? p[3] : 255u - p[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = inverted ? p[c] : 255u - p[c];
                out[3 * x + c] = static_cast<uint8_t>((v * k + 127) / 255);
            }
        }
    }
    if (!reader.errors.corrupt) jpeg_finish_decompress(&cinfo);
    if (reader.errors.corrupt) {
        error = "not a readable JPEG: " + reader.errors.message;
        return false;
    }
    return true;
}

}  // namespace

bool IsPng(const std::vector<uint8_t>& file) { return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0; }

bool DecodeImage(const std::vector<uint8_t>& file, const ShrinkChoice& shrink, RgbImage& image, std::string& error) {
    image = RgbImage{};
    if (IsPng(file)) return DecodePng(file, image, error);
    if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) {
        return DecodeJpeg(file, shrink, image, error);
    }
    error = "not a PNG or JPEG file";
    return false;
}

}  // namespace maker
