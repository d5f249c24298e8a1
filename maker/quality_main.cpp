// maker-quality: measures the maker's picture importer beside other
// quantisers. Two commands:
//   maker-quality make SOURCE OUTPUT.png [letterbox|crop|stretch]
//       makes the picture as intro-make does and writes it as the indexed
//       PNG the build takes (DAC values scaled to 8 bits)
//   maker-quality psnr REFERENCE TEST
//       prints the CIELAB PSNR in dB of TEST against REFERENCE (PNG or
//       JPEG, the same size)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "indexed_png.h"
#include "maker/bounded_file.h"
#include "maker/image_decode.h"
#include "maker/picture_import.h"
#include "maker/picture_quality.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: maker-quality make SOURCE OUTPUT.png [letterbox|crop|stretch]\n"
                 "       maker-quality psnr REFERENCE TEST\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "maker-quality: %s\n", message.c_str());
    return 1;
}

int Make(const std::string& source, const std::string& output, const std::string& fitName) {
    maker::Fit fit = maker::Fit::Letterbox;
    if (fitName == "crop") {
        fit = maker::Fit::Crop;
    } else if (fitName == "stretch") {
        fit = maker::Fit::Stretch;
    } else if (fitName != "letterbox") {
        return Usage();
    }
    const auto made = std::make_unique<maker::MadePicture>();
    std::string error;
    if (!maker::ImportPicture(source, fit, *made, error)) return Fail(error);
    picture::IndexedImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.assign(made->pixels.begin(), made->pixels.end());
    for (const auto& entry : made->dac) {
        for (uint8_t v : entry) image.paletteRgb8.push_back(picture::Scale6To8(v));
    }
    std::vector<uint8_t> file;
    if (!picture::EncodeIndexedPng(image, file, error) || !picture::WriteFileBytes(output, file, error)) {
        return Fail(output + ": " + error);
    }
    return 0;
}

bool Load(const std::string& path, maker::RgbImage& image, std::string& error) {
    std::vector<uint8_t> file;
    if (!maker::ReadBoundedFile(path, maker::kMaxImageFileBytes, file, error) ||
        !maker::DecodeImage(file, nullptr, image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

int Psnr(const std::string& referencePath, const std::string& testPath) {
    maker::RgbImage reference, test;
    std::string error;
    if (!Load(referencePath, reference, error) || !Load(testPath, test, error)) return Fail(error);
    if (reference.width != test.width || reference.height != test.height) {
        return Fail(testPath + ": not the size of " + referencePath);
    }
    std::printf("%.2f\n", maker::LabPsnr(reference.rgb, test.rgb, static_cast<size_t>(test.width) * test.height));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && std::strcmp(argv[1], "make") == 0) {
        return Make(argv[2], argv[3], argc == 5 ? argv[4] : "letterbox");
    }
    if (argc == 4 && std::strcmp(argv[1], "psnr") == 0) return Psnr(argv[2], argv[3]);
    return Usage();
}
