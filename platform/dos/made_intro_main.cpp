// The entry of the made intros' template, MADE.EXE: its asset section,
// found by its marker and filled by intro-make, is pointed at before the
// run. The picture stays where the stored one lies (the file's last 64,000
// bytes), which intro-make overwrites in place.
#include "dos_runtime.h"
#include "intro/made_assets.h"

namespace {
// In a section of its own, which the layout places first in the data and
// leaves out of the size limit.
__attribute__((section(".made_assets")))
MadeAssets madeAssets = {{kMadeAssetsMarker[0], kMadeAssetsMarker[1], kMadeAssetsMarker[2], kMadeAssetsMarker[3],
                          kMadeAssetsMarker[4], kMadeAssetsMarker[5], kMadeAssetsMarker[6], kMadeAssetsMarker[7],
                          kMadeAssetsMarker[8], kMadeAssetsMarker[9], kMadeAssetsMarker[10], kMadeAssetsMarker[11],
                          kMadeAssetsMarker[12], kMadeAssetsMarker[13], kMadeAssetsMarker[14], kMadeAssetsMarker[15]},
                         0,
                         0,
                         0,
                         {},
                         {},
                         {}};
}  // namespace

extern "C" void DosMain() {
    UseMadeAssets(madeAssets, PictureImage);
    dos::StartIntro();
}
