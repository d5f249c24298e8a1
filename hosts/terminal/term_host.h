// The terminal player's host: a pc::Host on the real clock that draws the
// emulated VGA in a colour terminal (24-bit or 256 colours) and types the
// terminal's keys into the BIOS type-ahead buffer. It owns the terminal while the run lasts
// (raw input, the alternate screen) and gives it back on every way out.
#pragma once

#include <stdint.h>

#include <string>

#include <memory>
#include <vector>

#include "display/frame_pacer.h"
#include "display/render.h"
#include "hosts/terminal/detect.h"
#include "hosts/terminal/frame.h"
#include "hosts/terminal/images.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/symbols.h"
#include "platform/emulated/host.h"

namespace term {

class TermHost final : public pc::Host {
public:
    TermHost() = default;
    ~TermHost();
    TermHost(const TermHost&) = delete;
    TermHost& operator=(const TermHost&) = delete;

    // What the command line chose; the rest is detected.
    struct Settings {
        bool graphicsGiven = false;
        Graphics graphics = Graphics::Symbols;
        bool depthGiven = false;
        ColourDepth depth = ColourDepth::Direct;
        bool pixels = false;  // the text screens as images too, where the terminal shows images
    };

    // Takes over the terminal on standard input and output, finds out how
    // to draw on it, and draws `machine`. False, with one line on stderr
    // and the terminal untouched, when they are not a terminal or it is
    // smaller than kMinColumns x kMinRows, or when the first frame could not
    // be written (true when a stop signal cut it short: the run then ends
    // as on any other signal).
    bool Open(const pc::Machine& machine, const Settings& settings);

    // Gives the terminal back as it was, then writes what the program sent
    // to standard output. Safe to call more than once.
    void Close();

    uint64_t NowNs() override;
    bool RunUntil(pc::Machine& machine, uint64_t deadlineNs) override;
    bool AwaitKey(pc::Machine& machine) override;
    void StandardOutput(const uint8_t* bytes, uint16_t length) override;

private:
    // Acts on signals and size changes; false when the run must end.
    bool Attend(pc::Machine& machine);
    // Sleeps in ppoll until input, a signal or `wakeNs` (UINT64_MAX: no
    // time limit), then takes the typed keys. False when the run must end.
    bool Wait(pc::Machine& machine, uint64_t wakeNs);
    void Deliver(pc::Machine& machine, const uint16_t* words, uint8_t count);
    // Draws if the frame pacer says a frame is due; false when the terminal
    // can no longer be written.
    bool DrawIfDue(const pc::Machine& machine, uint64_t deadlineNs);
    bool Draw(const pc::Machine& machine);
    // The next moment a frame or the ESC timeout needs the host awake, at
    // the latest `deadlineNs`.
    uint64_t NextWake(const pc::Machine& machine, uint64_t nowNs, uint64_t deadlineNs) const;
    void QuerySize();
    void ChooseMode(const Settings& settings);
    bool ShowsImage(const pc::Machine& machine) const;
    // Appends the screen as an image to bytes_, unless it is the one shown.
    void EncodeImage(const pc::Machine& machine, uint64_t nowNs);

    uint64_t startNs_ = 0;
    bool open_ = false;
    uint16_t columns_ = 0, rows_ = 0;
    CellShape shape_;
    OutputMode mode_;
    bool pixels_ = false;
    SymbolCanvas symbols_;
    std::unique_ptr<display::Image> image_;
    std::vector<uint8_t> sentImage_;  // the image on the terminal
    std::vector<uint8_t> scaled_;     // the sixel encoder's
    Area sentArea_{};
    bool imageShown_ = false;
    Frame shown_, next_;
    // Whole: the terminal's content is unknown, to be cleared and drawn anew.
    display::FramePacer pacer_{display::Pacing::SlowOutput};
    std::string bytes_;
    KeyDecoder decoder_;
    uint64_t escapeDeadlineNs_ = 0;
    bool inputClosed_ = false;
    bool outputFailed_ = false;
    std::string standardOutput_;  // the program's own output, shown once the screen is given back
};

}  // namespace term
