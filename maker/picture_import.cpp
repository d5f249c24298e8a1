// The picture's path through the maker: an indexed PNG already in the
// intro's form is copied; anything else is decoded, fitted and quantised
// to the DAC's 234 colours at 6 bits.
#include "maker/picture_import.h"

#include <memory>

#include "indexed_png.h"
#include "maker/bounded_file.h"
#include "maker/image_decode.h"
#include "maker/picture_fit.h"
#include "maker/quantise.h"
#include "picture_asset.h"

namespace maker {
namespace {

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
    const bool indexed320x200 = ihdr[0] == 0 && ihdr[1] == 0 && ihdr[2] == 0x01 && ihdr[3] == 0x40 && ihdr[4] == 0 &&
                                ihdr[5] == 0 && ihdr[6] == 0 && ihdr[7] == 0xC8 && ihdr[8] == 8 && ihdr[9] == 3;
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

// The fitted pixels to at most 234 colours placed from entry 22 on; the
// screen outside the fitted rectangle, and pure black where that saves an
// entry, is entry 0.
bool Place(const std::vector<uint8_t>& rgb, const FitPlan& plan, MadePicture& out, std::string& error) {
    const int w = plan.screenWidth, h = plan.screenHeight;
    Quantised q;
    if (!Quantise(rgb, w, h, kMaxPictureColours, q, error)) return false;
    out.dac = {};
    for (size_t k = 0; k < q.palette.size(); ++k) out.dac[kFirstPictureEntry + k] = q.palette[k];
    out.pixels.fill(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int16_t k = q.indices[static_cast<size_t>(y) * w + x];
            out.pixels[static_cast<size_t>(plan.screenY + y) * kScreenWidth + plan.screenX + x] =
                k == kBlackPixel ? 0 : static_cast<uint8_t>(kFirstPictureEntry + k);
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
    if (!Place(fitted, plan, out, reason)) {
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
