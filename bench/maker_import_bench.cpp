// Making a group's intro assets: the title picture from a 4000x3000 photo
// (decoded, fitted, quantised to 234 6-bit colours) and the credits from a
// full 80x50 ANSI screen (drawn, cut into lines, proven). The goal for
// both together is under 2 s. The files are made once, in memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "made_images.h"
#include "maker/credits_import.h"
#include "maker/picture_import.h"

namespace {

const std::vector<uint8_t>& PhotoJpeg() {
    static const std::vector<uint8_t> file = testing_support::EncodeJpeg(testing_support::PhotoLike(4000, 3000), 92);
    return file;
}

const std::vector<uint8_t>& PhotoPng() {
    static const std::vector<uint8_t> file = testing_support::EncodePng(testing_support::PhotoLike(4000, 3000));
    return file;
}

// 49 rows of 79 cells, a colour change every few cells, as busy as ANSI
// art gets.
const std::vector<uint8_t>& BusyAnsi() {
    static const std::vector<uint8_t> file = [] {
        std::string text;
        for (int row = 0; row < 49; ++row) {
            for (int column = 0; column < 79; ++column) {
                if (column % 3 == 0) {
                    text += "\x1b[" + std::to_string((row + column) % 2) + ";" + std::to_string(30 + column % 8) + ";" +
                            std::to_string(40 + row % 8) + "m";
                }
                text += static_cast<char>(0xB0 + (row * column) % 4);
            }
            text += "\x1b[0m\r\n";
        }
        return std::vector<uint8_t>(text.begin(), text.end());
    }();
    return file;
}

void MakePicture(benchmark::State& state, const std::vector<uint8_t>& file) {
    const auto made = std::make_unique<maker::MadePicture>();
    std::string error;
    for (auto _ : state) {
        if (!maker::ImportPictureBytes(file, "photo", maker::Fit::Letterbox, *made, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(made->pixels.data());
    }
}

void BM_MakePictureFromJpeg4000x3000(benchmark::State& state) { MakePicture(state, PhotoJpeg()); }
BENCHMARK(BM_MakePictureFromJpeg4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A PNG has no decoding at a smaller scale: all 12 million pixels are read
// and filtered down.
void BM_MakePictureFromPng4000x3000(benchmark::State& state) { MakePicture(state, PhotoPng()); }
BENCHMARK(BM_MakePictureFromPng4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MakeCreditsFromBusyAnsi(benchmark::State& state) {
    maker::MadeCredits made;
    std::string error;
    for (auto _ : state) {
        if (!maker::ImportCreditsBytes(BusyAnsi(), "busy.ans", made, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(made.lines.data());
    }
}
BENCHMARK(BM_MakeCreditsFromBusyAnsi)->Unit(benchmark::kMillisecond);

// What intro-make spends on its two inputs.
void BM_MakeAssetsFromPhotoAndAnsi(benchmark::State& state) {
    const auto picture = std::make_unique<maker::MadePicture>();
    maker::MadeCredits credits;
    std::string error;
    for (auto _ : state) {
        if (!maker::ImportPictureBytes(PhotoJpeg(), "photo.jpg", maker::Fit::Letterbox, *picture, error) ||
            !maker::ImportCreditsBytes(BusyAnsi(), "busy.ans", credits, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture->pixels.data());
        benchmark::DoNotOptimize(credits.lines.data());
    }
}
BENCHMARK(BM_MakeAssetsFromPhotoAndAnsi)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
