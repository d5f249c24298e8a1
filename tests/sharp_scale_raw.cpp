// The test's reference for a video frame: a scan-out as raw RGB (3 bytes a
// pixel) on standard input, scaled by the window's sharp scaler (or with
// LOOK crt, its monitor look) to the video's size, as raw RGB on standard
// output.
//   sharp_scale_raw IN_W IN_H OUT_W OUT_H [LOOK] <in.rgb >out.rgb
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "display/crt_scale.h"
#include "display/render.h"

int main(int argc, char** argv) {
    display::Appearance look = display::Appearance::Sharp;
    if ((argc != 5 && argc != 6) || (argc == 6 && !display::AppearanceNamed(argv[5], look))) {
        fputs("usage: sharp_scale_raw IN_W IN_H OUT_W OUT_H [sharp|crt] <in.rgb >out.rgb\n", stderr);
        return 2;
    }
    const int inW = atoi(argv[1]), inH = atoi(argv[2]), outW = atoi(argv[3]), outH = atoi(argv[4]);
    if (inW <= 0 || inH <= 0 || inW > display::kMaxWidth || inH > display::kMaxHeight || outW <= 0 || outH <= 0) {
        fputs("sharp_scale_raw: bad size\n", stderr);
        return 2;
    }
    auto image = std::make_unique<display::Image>();
    image->width = static_cast<uint16_t>(inW);
    image->height = static_cast<uint16_t>(inH);
    const size_t inBytes = 3 * static_cast<size_t>(inW) * inH;
    if (fread(image->rgb, 1, inBytes, stdin) != inBytes) {
        fputs("sharp_scale_raw: short input\n", stderr);
        return 1;
    }
    std::vector<uint32_t> words(static_cast<size_t>(outW) * outH);
    display::ScreenScaler scaler;
    scaler.Scale(look, *image, words.data(), static_cast<size_t>(outW), outW, outH);
    std::vector<uint8_t> rgb(3 * words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(words[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(words[i]);
    }
    return fwrite(rgb.data(), 1, rgb.size(), stdout) == rgb.size() ? 0 : 1;
}
