// The scaled picture's 0x00RRGGBB words in the 4:2:0 planes a video of the
// H.264 or VP9 kind takes: BT.709 at the studio range (Y' 16-235, Cb and Cr
// 16-240), each chroma sample the mean of the 2x2 pixels it stands for.
// The conversion is linear, so a pixel mixed at an edge by the sharp scaler
// converts to the same mix of its neighbours' Y'CbCr.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace recording {

struct Yuv420Planes {
    uint8_t* y;
    uint8_t* cb;
    uint8_t* cr;
    size_t yPitch, chromaPitch;  // bytes from one row to the next
};

// Rows [firstRow, endRow) of a picture `width` pixels wide (both rows and
// width even), `pitch` words apart, into `planes`: bands of rows written
// from several threads at once never share a byte.
void ConvertToYuv420(const uint32_t* rgb, size_t pitch, int width, int firstRow, int endRow,
                     const Yuv420Planes& planes);

}  // namespace recording
