// The image encoders: kitty's escapes written here (raw RGB through zlib,
// base64 in the protocol's 4096-byte chunks), sixel and iTerm2 by libchafa.
#include "hosts/terminal/images.h"

#include <chafa.h>
#include <zlib.h>

#include <charconv>
#include <vector>

namespace term {

namespace {

constexpr size_t kChunk = 4096;  // base64 bytes per escape, the protocol's most
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendDecimal(std::string& out, uint32_t value) {
    char digits[10];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

void AppendBase64(std::string& out, const uint8_t* bytes, size_t length) {
    size_t i = 0;
    for (; i + 2 < length; i += 3) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out.push_back(kBase64[v >> 18]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(kBase64[(v >> 6) & 63]);
        out.push_back(kBase64[v & 63]);
    }
    if (i < length) {
        const uint32_t v = uint32_t{bytes[i]} << 16 | (i + 1 < length ? uint32_t{bytes[i + 1]} << 8 : 0);
        out.push_back(kBase64[v >> 18]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(i + 1 < length ? kBase64[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
}

void AppendPosition(std::string& out, uint16_t column, uint16_t row) {
    out += "\x1b[";
    AppendDecimal(out, row + 1u);
    out.push_back(';');
    AppendDecimal(out, column + 1u);
    out.push_back('H');
}

}  // namespace

const char kKittyDelete[] = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

void EncodeKitty(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, std::string& out) {
    const size_t size = size_t{width} * height * 3;
    uLongf packedSize = compressBound(size);
    std::vector<uint8_t> packed(packedSize);
    // Level 1: the fades change every pixel at 70 Hz; speed matters more
    // than the last few per cent.
    compress2(packed.data(), &packedSize, rgb, size, 1);
    std::string data;
    AppendBase64(data, packed.data(), packedSize);

    AppendPosition(out, area.column, area.row);
    // a=T: transmit and show; f=24: RGB; o=z: zlib; C=1: the cursor stays;
    // q=2: no replies; c, r: the cells it fills, the terminal scaling it.
    out += "\x1b_Ga=T,f=24,o=z,q=2,C=1,i=1,p=1,s=";
    AppendDecimal(out, width);
    out += ",v=";
    AppendDecimal(out, height);
    out += ",c=";
    AppendDecimal(out, area.columns);
    out += ",r=";
    AppendDecimal(out, area.rows);
    for (size_t at = 0; at < data.size(); at += kChunk) {
        const bool last = at + kChunk >= data.size();
        if (at == 0) {
            out.push_back(',');
        } else {
            out += "\x1b_G";
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
    }
}

ChafaImages::~ChafaImages() {
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    if (info_ != nullptr) chafa_term_info_unref(info_);
}

void ChafaImages::Encode(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, CellShape shape,
                         Graphics graphics, std::string& out) {
    if (shape.width == 0 || shape.height == 0) shape = CellShape{10, 20};
    if (canvas_ == nullptr || columns_ != area.columns || rows_ != area.rows || shape_.width != shape.width ||
        shape_.height != shape.height || graphics_ != graphics) {
        if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, area.columns, area.rows);
        chafa_canvas_config_set_cell_geometry(config, static_cast<gint>(shape.width), static_cast<gint>(shape.height));
        chafa_canvas_config_set_pixel_mode(config,
                                           graphics == Graphics::Sixel ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_ITERM2);
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        // The frame has 256 colours at most: nothing to dither.
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        columns_ = area.columns;
        rows_ = area.rows;
        shape_ = shape;
        graphics_ = graphics;
    }
    if (info_ == nullptr) {
        // Every sequence the database knows, the images' among them.
        info_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
    GString* printed = chafa_canvas_print(canvas_, info_);
    AppendPosition(out, area.column, area.row);
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
}

}  // namespace term
