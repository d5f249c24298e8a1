// Ctrl+F5: the emulated screen saved as a PNG with square pixels at the
// monitor's exact 4:3, in the directory the user started the program from,
// under a name that never replaces an earlier shot.
#pragma once

#include <stdint.h>
#include <time.h>

#include <string>

#include "display/render.h"

namespace window {

// The saved size of a scan-out of `width` by `height`: its width stretched by
// the whole factor AspectFactors gives, the height three quarters of that:
// 1600x1200 for mode 13h's 320x200, 2160x1620 for the text modes' 720x400.
void ScreenshotSize(uint16_t width, uint16_t height, uint32_t& outWidth, uint32_t& outHeight);

// The file name of the `attempt`th try (from 1) for a shot taken at
// `local`: intro-YYYYMMDD-HHMMSS.png, then intro-YYYYMMDD-HHMMSS-2.png, -3...
std::string ScreenshotName(const tm& local, unsigned attempt);

// Writes `image` into `directory` under the first of those names that does
// not exist yet (created with O_EXCL, so a shot in the same second gets the
// next number). Returns the path written, empty on failure with the reason
// on stderr; a failed write leaves no file.
std::string SaveScreenshot(const display::Image& image, const std::string& directory, const tm& local);

// The name a recording of the window started at `local` takes, as a
// screenshot's but ending in `extension` (".mkv").
std::string StampedName(const tm& local, unsigned attempt, const char* extension);

// A path in the working directory for Ctrl+Alt+F5's recording, by the
// local time, that no file has yet; empty, with the reason on stderr, when
// there is none.
std::string RecordingPathHere();

// Ctrl+F5's whole action: `image` saved in the working directory under the
// local time's name, its full path said on stderr.
void SaveScreenshotHere(const display::Image& image);

}  // namespace window
