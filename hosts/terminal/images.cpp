// The image encoders: kitty's raw RGB through zlib, base64 in the
// protocol's 4096-byte chunks; sixel with one register per colour of the
// frame; iTerm2 as a PNG. (Chafa's own sixel encoder builds its palette
// anew and merged the frame's 230 colours into 149, some of them ten levels
// off; its iTerm2 images are uncompressed TIFFs at the cells' pixels, 5.7 MB
// a frame.)
#include "hosts/terminal/images.h"

#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace term {

namespace {

constexpr size_t kChunk = 4096;  // base64 bytes per escape, the protocol's most
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

CellShape Known(CellShape shape) { return shape.width != 0 && shape.height != 0 ? shape : CellShape{10, 20}; }

// The most pixels a sixel image has each way: eight times the picture's,
// more than a 4K screen's height. The terminal's cells may claim any size
// (TIOCGWINSZ's pixels are the terminal's word), so a larger area is given
// a smaller image, centred in it.
constexpr uint32_t kMaxSixelWidth = 2560, kMaxSixelHeight = 1920;

Area WithinSixelBounds(Area area, CellShape shape) {
    if (uint32_t{area.columns} * shape.width <= kMaxSixelWidth &&
        uint32_t{area.rows} * shape.height <= kMaxSixelHeight) {
        return area;
    }
    const uint32_t most = std::max<uint32_t>(1, kMaxSixelWidth / shape.width);
    const uint32_t mostRows = std::max<uint32_t>(1, kMaxSixelHeight / shape.height);
    const uint16_t columns = static_cast<uint16_t>(std::min<uint32_t>(area.columns, most));
    const uint16_t rows = static_cast<uint16_t>(std::min<uint32_t>(area.rows, mostRows));
    Area inner = FitPicture(columns, rows, shape);
    inner.column = static_cast<uint16_t>(inner.column + area.column + (area.columns - columns) / 2);
    inner.row = static_cast<uint16_t>(inner.row + area.row + (area.rows - rows) / 2);
    return inner;
}

// `rgb` scaled by the nearest pixel to `outWidth` x `outHeight` into `out`.
void ScaleNearest(const uint8_t* rgb, uint16_t width, uint16_t height, uint32_t outWidth, uint32_t outHeight,
                  std::vector<uint8_t>& out) {
    out.resize(size_t{outWidth} * outHeight * 3);
    for (uint32_t y = 0; y < outHeight; ++y) {
        const uint8_t* line = rgb + size_t{(2 * y + 1) * height / (2 * outHeight)} * width * 3;
        uint8_t* to = out.data() + size_t{y} * outWidth * 3;
        for (uint32_t x = 0; x < outWidth; ++x) {
            const uint8_t* from = line + size_t{(2 * x + 1) * width / (2 * outWidth)} * 3;
            to[3 * x] = from[0];
            to[3 * x + 1] = from[1];
            to[3 * x + 2] = from[2];
        }
    }
}

// One colour of a sixel band: `count` repeats of the sixel `bits`.
void AppendSixels(std::string& out, char bits, uint32_t count) {
    if (count > 3) {
        out.push_back('!');
        AppendDecimal(out, count);
        out.push_back(bits);
    } else {
        out.append(count, bits);
    }
}

}  // namespace

void EncodeSixel(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, CellShape shape,
                 std::vector<uint8_t>& scaled, std::string& out) {
    shape = Known(shape);
    area = WithinSixelBounds(area, shape);
    const uint32_t w = uint32_t{area.columns} * shape.width, h = uint32_t{area.rows} * shape.height;
    ScaleNearest(rgb, width, height, w, h, scaled);
    // The registers: the colours in the order first met.
    std::unordered_map<uint32_t, uint16_t> registers;
    std::vector<uint16_t> index(size_t{w} * h);
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < index.size(); ++i) {
        const uint32_t c = uint32_t{scaled[3 * i]} << 16 | uint32_t{scaled[3 * i + 1]} << 8 | scaled[3 * i + 2];
        const auto found = registers.try_emplace(c, static_cast<uint16_t>(colours.size()));
        if (found.second) colours.push_back(c);
        index[i] = found.first->second;
    }
    AppendPosition(out, area.column, area.row);
    // P2 = 1: pixels no colour is drawn in stay as they are; square pixels,
    // the image's size given.
    out += "\x1bP0;1;0q\"1;1;";
    AppendDecimal(out, w);
    out.push_back(';');
    AppendDecimal(out, h);
    for (size_t i = 0; i < colours.size(); ++i) {
        // Components in per cent, rounded.
        out.push_back('#');
        AppendDecimal(out, static_cast<uint32_t>(i));
        out += ";2";
        for (const int shift : {16, 8, 0}) {
            out.push_back(';');
            AppendDecimal(out, (((colours[i] >> shift) & 0xFF) * 100 + 127) / 255);
        }
    }
    // Six rows a band; in each, every colour of the band from its first
    // column to its last, then back ($) for the next colour.
    std::vector<uint32_t> first(colours.size()), last(colours.size());
    std::vector<uint16_t> present;
    for (uint32_t top = 0; top < h; top += 6) {
        const uint32_t rows = h - top < 6 ? h - top : 6;
        present.clear();
        for (uint32_t y = top; y < top + rows; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint16_t c = index[size_t{y} * w + x];
                if (std::find(present.begin(), present.end(), c) == present.end()) {
                    present.push_back(c);
                    first[c] = x;
                    last[c] = x;
                } else {
                    if (x < first[c]) first[c] = x;
                    if (x > last[c]) last[c] = x;
                }
            }
        }
        for (size_t k = 0; k < present.size(); ++k) {
            const uint16_t c = present[k];
            out.push_back('#');
            AppendDecimal(out, c);
            if (first[c] > 0) AppendSixels(out, '?', first[c]);
            char run = 0;
            uint32_t count = 0;
            for (uint32_t x = first[c]; x <= last[c]; ++x) {
                int bits = 0;
                for (uint32_t r = 0; r < rows; ++r) {
                    if (index[size_t{top + r} * w + x] == c) bits |= 1 << r;
                }
                const char sixel = static_cast<char>('?' + bits);
                if (sixel == run) {
                    ++count;
                    continue;
                }
                if (count > 0) AppendSixels(out, run, count);
                run = sixel;
                count = 1;
            }
            if (count > 0) AppendSixels(out, run, count);
            if (k + 1 < present.size()) out.push_back('$');
        }
        out.push_back('-');
    }
    out += "\x1b\\";
}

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

void EncodeIterm(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, std::string& out) {
    // A PNG: the signature, IHDR (8-bit RGB), one IDAT of the rows each
    // with filter 0, IEND; each chunk with its CRC.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char* type, const uint8_t* data, size_t length) {
        const uint8_t size[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        png.append(reinterpret_cast<const char*>(size), 4);
        const size_t start = png.size();
        png.append(type, 4);
        png.append(reinterpret_cast<const char*>(data), length);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + start), static_cast<uInt>(length + 4));
        const uint8_t sum[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        png.append(reinterpret_cast<const char*>(sum), 4);
    };
    // Width and height big-endian, 8 bits a sample, colour type 2 (RGB),
    // deflate, filters per row, no interlace.
    const uint8_t ihdr[13] = {
        0, 0, uint8_t(width >> 8), uint8_t(width), 0, 0, uint8_t(height >> 8), uint8_t(height), 8, 2, 0, 0, 0};
    chunk("IHDR", ihdr, sizeof ihdr);
    std::vector<uint8_t> rows(size_t{height} * (1 + size_t{width} * 3));
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = rows.data() + size_t{y} * (1 + size_t{width} * 3);
        row[0] = 0;
        memcpy(row + 1, rgb + size_t{y} * width * 3, size_t{width} * 3);
    }
    uLongf packedSize = compressBound(rows.size());
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), rows.size(), 1);
    chunk("IDAT", packed.data(), packedSize);
    chunk("IEND", nullptr, 0);

    AppendPosition(out, area.column, area.row);
    out += "\x1b]1337;File=inline=1;width=";
    AppendDecimal(out, area.columns);
    out += ";height=";
    AppendDecimal(out, area.rows);
    out += ";preserveAspectRatio=0:";
    AppendBase64(out, reinterpret_cast<const uint8_t*>(png.data()), png.size());
    out += "\a";
}

}  // namespace term
