// The command line of intro-capture: what to run, which keys to type when,
// and what to record.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "recording/video_recorder.h"

namespace capture {

struct KeyEvent {
    uint64_t atMs;
    uint16_t keyWord;  // BIOS keyboard word, scan << 8 | character
    bool ctrlBreak;    // Ctrl-Break instead of a key word
};

enum class DumpWhen : uint8_t { AtTime, Wait1, Wait2, End };

struct DumpRequest {
    DumpWhen when;
    uint64_t atMs;  // for AtTime
    std::string directory;
};

struct Options {
    bool help = false;
    bool version = false;
    bool realtime = false;
    bool keysGiven = false;
    bool session = false;        // --session: the DOS prompt after the run, until EXIT
    std::vector<KeyEvent> keys;  // sorted by time, stable
    std::vector<DumpRequest> dumps;
    std::string ansPath;
    std::string tracePath;
    std::string initialDacPath;
    uint32_t failConsoleOp = 0;  // 0: none
    bool sauce = false;          // append a SAUCE record to the --ans file
    std::string typePath;        // --type: this file instead of the intro
    std::string introPath;       // --intro: a made intro's folder instead of the stored one
    uint8_t typeRows = 25;       // 25 or 50
    bool typeRowsGiven = false;  // --rows given; otherwise a SAUCE record may say
    std::string gifPath;         // --gif: the run as an animated GIF
    std::string videoPath;       // --video: the run as a video
    std::string videoFormat;     // --video-format: the kind, when not the name's
    bool videoSizeGiven = false;
    bool lookGiven = false;  // --look, which only a video takes
    // The kind (from --video-format or the name) and the size, once checked.
    recording::VideoSettings video;
    std::string thumbnailPath;  // --thumbnail: the title picture at the video's size
    // The run's framing, in simulated time: how long the DOS screen stands
    // at the prompt before the intro starts (--hold-start), how long a key
    // wait shows its screen before the space is typed when --keys leaves
    // the keys to intro-capture (--hold), and how long the screen the run
    // ends on stays after it (--hold-end). A GIF or a video without --keys
    // gets kRecordingLeadInMs, kRecordingHoldMs and kRecordingTailMs unless
    // told otherwise; anything else 0, the run as it happens.
    uint32_t holdStartMs = 0;
    uint32_t defaultKeyHoldMs = 0;
    uint32_t holdEndMs = 0;
    bool holdStartGiven = false;
    bool holdGiven = false;
    bool holdEndGiven = false;
};

// A recording for a viewer: time to read the DOS screen before it fades,
// each screen held at its key wait, and a moment on the last one.
constexpr uint32_t kRecordingLeadInMs = 2000;
constexpr uint32_t kRecordingHoldMs = 4000;
constexpr uint32_t kRecordingTailMs = 2000;
// The longest hold an option takes: an hour.
constexpr uint32_t kMaxHoldMs = 3600000;
constexpr uint32_t kLineKeyMs = 50;

// Parses argv. On a bad option or value returns false with one line in
// `error` (no trailing newline).
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The options taken together: false, with one line in `error`, for a
// request that could never take effect (a --type run with keys, a GIF, a
// video, a thumbnail, holds, an initial DAC or a dump before its end;
// --hold with --keys; --rows without --type; a console operation the intro
// never makes; a video of no known kind, or in a build without video) or
// two outputs on standard output. Sets the video's kind.
bool CheckCombination(Options& options, std::string& error);

// "MS:KEY,MS:KEY,...": KEY is one printable character or a key name, or
// line=TEXT: TEXT's characters and Enter, kLineKeyMs apart from MS on.
bool ParseKeyList(const std::string& list, std::vector<KeyEvent>& keys, std::string& error);

// The keyboard word a named key or a single character gives; false if none.
bool KeyWordFor(const std::string& name, uint16_t& keyWord, bool& ctrlBreak);

extern const char kUsage[];

}  // namespace capture
