// The picture's path through the maker: an indexed PNG already in the
// intro's form is copied; anything else is decoded, fitted and quantised
// with libimagequant, whose posterisation gives exactly the DAC's 6 bits.
#include "maker/picture_import.h"

#include <libimagequant.h>

#include <memory>

#include "indexed_png.h"
#include "maker/bounded_file.h"
#include "maker/image_decode.h"
#include "maker/picture_fit.h"
#include "picture_asset.h"

namespace maker {
namespace {

constexpr int kDacBits = 6;
// Best of libimagequant's speeds for a picture this small: the whole of the
// 320x200 screen is quantised in a fraction of a second at 1.
constexpr int kQuantiseSpeed = 1;

int CountColours(const MadePicture& picture) {
    bool used[256] = {};
    for (uint8_t p : picture.pixels) used[p] = true;
    int count = 0;
    for (int entry = kFirstPictureEntry; entry < 256; ++entry) count += used[entry] ? 1 : 0;
    return count;
}

// An 8-bit indexed 320x200 PNG that the build's own picture step takes
// as it is. Its checks decide: whatever they refuse is quantised instead.
bool TryPassThrough(const std::vector<uint8_t>& file, MadePicture& out) {
    if (!IsPng(file) || file.size() < 26) return false;
    const uint8_t* ihdr = file.data() + 16;
    const bool indexed320x200 = ihdr[0] == 0 && ihdr[1] == 0 && ihdr[2] == 0x01 && ihdr[3] == 0x40 &&
                                ihdr[4] == 0 && ihdr[5] == 0 && ihdr[6] == 0 && ihdr[7] == 0xC8 &&
                                ihdr[8] == 8 && ihdr[9] == 3;
    if (!indexed320x200) return false;
    picture::IndexedImage image;
    std::string ignored;
    if (!picture::DecodeIndexedPng(file, image, ignored)) return false;
    const auto asset = std::make_unique<picture::PictureAsset>();
    if (!picture::ToPictureAsset(image, *asset, ignored)) return false;
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = asset->pixels[i];
    for (int entry = 0; entry < 256; ++entry) {
        for (int c = 0; c < 3; ++c) out.dac[entry][c] = asset->dac[entry][c];
    }
    out.passedThrough = true;
    out.coloursUsed = CountColours(out);
    return true;
}

struct LiqAttr {
    liq_attr* p = liq_attr_create();
    ~LiqAttr() {
        if (p) liq_attr_destroy(p);
    }
};
struct LiqImage {
    liq_image* p = nullptr;
    ~LiqImage() {
        if (p) liq_image_destroy(p);
    }
};
struct LiqResult {
    liq_result* p = nullptr;
    ~LiqResult() {
        if (p) liq_result_destroy(p);
    }
};

// The fitted pixels to at most 234 colours placed from entry 22 on; the
// screen outside the fitted rectangle stays entry 0, black.
bool Quantise(const std::vector<uint8_t>& rgb, const FitPlan& plan, MadePicture& out, std::string& error) {
    const int w = plan.screenWidth, h = plan.screenHeight;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        rgba[4 * i] = rgb[3 * i];
        rgba[4 * i + 1] = rgb[3 * i + 1];
        rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 0xFF;
    }
    LiqAttr attr;
    if (attr.p == nullptr || liq_set_max_colors(attr.p, kMaxPictureColours) != LIQ_OK ||
        liq_set_min_posterization(attr.p, 8 - kDacBits) != LIQ_OK || liq_set_speed(attr.p, kQuantiseSpeed) != LIQ_OK) {
        error = "libimagequant could not be set up";
        return false;
    }
    LiqImage image;
    image.p = liq_image_create_rgba(attr.p, rgba.data(), w, h, 0);
    LiqResult result;
    if (image.p == nullptr || liq_image_quantize(image.p, attr.p, &result.p) != LIQ_OK) {
        error = "libimagequant could not quantise the picture";
        return false;
    }
    liq_set_dithering_level(result.p, 1.0f);
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
    if (liq_write_remapped_image(result.p, image.p, indices.data(), indices.size()) != LIQ_OK) {
        error = "libimagequant could not remap the picture";
        return false;
    }
    const liq_palette* palette = liq_get_palette(result.p);
    if (palette == nullptr || palette->count == 0 || palette->count > static_cast<unsigned>(kMaxPictureColours)) {
        error = "libimagequant gave no usable palette";
        return false;
    }
    out.dac = {};
    for (unsigned k = 0; k < palette->count; ++k) {
        const liq_color& c = palette->entries[k];
        // Posterised to 6 bits, each 8-bit component is a 6-bit value
        // widened; the DAC takes the nearest 6-bit value.
        const uint8_t v8[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            out.dac[kFirstPictureEntry + k][i] = static_cast<uint8_t>((v8[i] * 63 + 127) / 255);
        }
    }
    out.pixels.fill(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.pixels[static_cast<size_t>(plan.screenY + y) * kScreenWidth + plan.screenX + x] =
                static_cast<uint8_t>(kFirstPictureEntry + indices[static_cast<size_t>(y) * w + x]);
        }
    }
    out.passedThrough = false;
    out.coloursUsed = CountColours(out);
    return true;
}

}  // namespace

bool CheckPictureRules(const MadePicture& picture, std::string& error) {
    // The build's own picture step holds the rules; it reads a PNG's 8-bit
    // palette, so the components go in scaled, after the one check that
    // scaling would hide.
    picture::IndexedImage image;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.pixels.assign(picture.pixels.begin(), picture.pixels.end());
    image.paletteRgb8.resize(256 * 3);
    for (int entry = 0; entry < 256; ++entry) {
        for (int c = 0; c < 3; ++c) {
            const uint8_t v = picture.dac[entry][c];
            if (v > 63) {
                error = "palette entry " + std::to_string(entry) + " has component " + std::to_string(v) +
                        ", above the DAC's 63";
                return false;
            }
            image.paletteRgb8[3 * entry + c] = picture::Scale6To8(v);
        }
    }
    const auto asset = std::make_unique<picture::PictureAsset>();
    return picture::ToPictureAsset(image, *asset, error);
}

bool ImportPictureBytes(const std::vector<uint8_t>& file, const std::string& name, Fit fit, MadePicture& out,
                        std::string& error) {
    out = MadePicture{};
    if (TryPassThrough(file, out)) return true;
    RgbImage image;
    std::string reason;
    const ShrinkChoice shrink = [fit](uint32_t w, uint32_t h) { return ShrinkFor(w, h, fit); };
    if (!DecodeImage(file, shrink, image, reason)) {
        error = name + ": " + reason;
        return false;
    }
    const FitPlan plan = PlanFit(image.width, image.height, fit);
    const std::vector<uint8_t> fitted = Resample(image, plan);
    image = RgbImage{};  // the full-size pixels are done with
    if (!Quantise(fitted, plan, out, reason)) {
        error = name + ": " + reason;
        return false;
    }
    if (!CheckPictureRules(out, reason)) {
        error = name + ": the made picture breaks the intro's rules: " + reason;
        return false;
    }
    return true;
}

bool ImportPicture(const std::string& path, Fit fit, MadePicture& out, std::string& error) {
    std::vector<uint8_t> file;
    std::string reason;
    // Size first: a file far larger than any picture is not read in whole.
    if (!ReadBoundedFile(path, kMaxImageFileBytes, file, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return ImportPictureBytes(file, path, fit, out, error);
}

}  // namespace maker
