// Reading and filling INTRO.EXE's asset section: the MZ header's account
// of the file, the one marker, and every field in range.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/make/made_intro.h"

namespace made {

namespace {

// Used twice by CheckLayout: in the smallest size a file may have, and as the lowest offset at
// which the section may start.
constexpr uint32_t kMzHeaderBytes = 32;

// Builds the value byte by byte, low byte first, so the result depends on neither the host's byte
// order nor p's alignment.
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Where the marker is, when it occurs exactly once.
bool FindMarker(const std::vector<uint8_t>& exe, size_t& at, std::string& error) {
    const uint8_t* begin = exe.data();
    const uint8_t* end = begin + exe.size();
    const uint8_t* found = std::search(begin, end, kMadeAssetsMarker, kMadeAssetsMarker + kMadeAssetsMarkerBytes);
    if (found == end) {
        error = "holds no made intro's asset section";
        return false;
    }
    // Resuming one byte past the first match, not past its end, also catches a copy that overlaps
    // it.
    const uint8_t* again = std::search(found + 1, end, kMadeAssetsMarker, kMadeAssetsMarker + kMadeAssetsMarkerBytes);
    if (again != end) {
        error = "holds more than one asset section";
        return false;
    }
    at = static_cast<size_t>(found - begin);
    return true;
}

// The MZ header's own account of the file's size must be the file's, and
// the section must lie between the header and the picture.
bool CheckLayout(const std::vector<uint8_t>& exe, size_t& section, std::string& error) {
    // This size test comes first: it makes the header reads below stay in range and keeps
    // exe.size() - kPictureBytes from wrapping under zero.
    if (exe.size() < kMzHeaderBytes + sizeof(MadeAssets) + kPictureBytes || exe[0] != 'M' || exe[1] != 'Z') {
        error = "is no DOS program with a made intro's assets";
        return false;
    }
    const uint32_t lastPage = Little16(&exe[2]);
    const uint32_t pages = Little16(&exe[4]);
    // A last-page count of 0 means the last 512-byte page is full. With 2 pages, a count of 488
    // states 512 + 488 = 1000 bytes, and a count of 0 states 1024.
    const uint32_t stated = lastPage == 0 ? pages * 512 : (pages - 1) * 512 + lastPage;
    if (pages == 0 || stated != exe.size()) {
        error = "its header gives " + std::to_string(stated) + " bytes, the file has " + std::to_string(exe.size());
        return false;
    }
    if (!FindMarker(exe, section, error)) return false;
    // The picture is the file's last kPictureBytes, so the section has to end at or before the
    // point where those begin.
    if (section < kMzHeaderBytes || section + sizeof(MadeAssets) > exe.size() - kPictureBytes) {
        error = "its asset section overlaps the header or the picture";
        return false;
    }
    return true;
}

// Shared by ReadAssets and FillTemplate, so whatever is written meets the same rules as whatever
// is read. The count is checked first because it bounds the loop over lineLengths.
bool CheckAssets(const MadeAssets& assets, const Picture& picture, std::string& error) {
    if (assets.creditsLineCount > kMadeCreditsLineCapacity) {
        error = "credits of " + std::to_string(assets.creditsLineCount) + " lines; at most " +
                std::to_string(kMadeCreditsLineCapacity) + " fit";
        return false;
    }
    for (uint16_t line = 0; line < assets.creditsLineCount; ++line) {
        if (assets.lineLengths[line] > kCreditsLineBytes) {
            error = "credits line " + std::to_string(line + 1) + " is " + std::to_string(assets.lineLengths[line]) +
                    " bytes; at most " + std::to_string(kCreditsLineBytes) + " are written at once";
            return false;
        }
    }
    if (assets.iceColours > 1 || assets.reserved != 0) {
        error = "its asset section's flags are not 0 or 1";
        return false;
    }
    for (uint16_t k = 0; k < kColorSettingCount; ++k) {
        const ColorSetting& c = assets.colours[k];
        // Records must be in order without gaps: k = 0 holds entry 22 and k = 233 holds entry 255.
        // Components stop at 63, the VGA DAC's 6-bit range.
        if (c.index != 22 + k || c.red > 63 || c.green > 63 || c.blue > 63) {
            error = "colour record " + std::to_string(k + 1) + " is not entry " + std::to_string(22 + k) +
                    " with 6-bit components";
            return false;
        }
    }
    for (uint32_t i = 0; i < kPictureBytes; ++i) {
        // Entries 1-21 have no colour record here, so a pixel using one is refused. The message
        // turns the offset into x and y: i = 643 is pixel (3, 2).
        if (picture[i] != 0 && picture[i] < 22) {
            error = "picture pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ") uses entry " +
                    std::to_string(picture[i]) + "; only 0 and 22-255 may be used";
            return false;
        }
    }
    return true;
}

}  // namespace

// Both outputs are overwritten before CheckAssets runs, so after false their contents must not be
// used. The copy takes the section's bytes as they stand, which ties MadeAssets' memory layout to
// the file's.
bool ReadAssets(const std::vector<uint8_t>& exe, MadeAssets& assets, Picture& picture, std::string& error) {
    size_t section = 0;
    if (!CheckLayout(exe, section, error)) return false;
    std::memcpy(&assets, &exe[section], sizeof assets);
    std::memcpy(picture.data(), &exe[exe.size() - kPictureBytes], kPictureBytes);
    return CheckAssets(assets, picture, error);
}

// Every check comes before exe is assigned, so a failure leaves the caller's exe as it was. The
// result has the template's exact size, which keeps the size stated in its MZ header true.
bool FillTemplate(const std::vector<uint8_t>& made, const MadeAssets& assets, const Picture& picture,
                  std::vector<uint8_t>& exe, std::string& error) {
    size_t section = 0;
    if (!CheckLayout(made, section, error)) return false;
    // The whole record, marker included, replaces the template's section; without the marker,
    // FindMarker could not find the section in the filled file.
    if (std::memcmp(assets.marker, kMadeAssetsMarker, kMadeAssetsMarkerBytes) != 0) {
        error = "the assets carry no marker";
        return false;
    }
    if (!CheckAssets(assets, picture, error)) return false;
    exe = made;
    std::memcpy(&exe[section], &assets, sizeof assets);
    std::memcpy(&exe[exe.size() - kPictureBytes], picture.data(), kPictureBytes);
    return true;
}

}  // namespace made
