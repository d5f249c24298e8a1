// The video BIOS, the VGA's DAC ports and frame window, the text-mode
// switch and the cursor, acting on the bound machine.
#include <string.h>

#include "platform/emulated/session.h"
#include "platform/frame_memory.h"
#include "platform/text_screen.h"
#include "platform/vga_ports.h"
#include "platform/video_bios.h"

using pc::session::Current;
using pc::session::TraceBegin;

void BiosSetVideoMode(uint8_t mode) {
    auto& s = Current();
    if (TraceBegin(s, "mode")) {
        s.tracer->Hex(mode, 2);
        s.tracer->End();
    }
    // Only the two modes the presentation uses exist on this BIOS; a set to
    // any other mode is ignored, as a BIOS ignores modes it does not have.
    pc::SetModeIfKnown(*s.machine, mode);
}

void BiosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    auto& s = Current();
    if (TraceBegin(s, "cursor-shape")) {
        s.tracer->Hex(static_cast<uint32_t>(startLine) << 8 | endLine, 4);
        s.tracer->End();
    }
    pc::SetCursorShape(*s.machine, startLine, endLine);
}

void BiosSetBlink(uint8_t enabled) {
    auto& s = Current();
    if (TraceBegin(s, "blink")) {
        s.tracer->Hex(enabled, 2);
        s.tracer->End();
    }
    pc::SetAttributeBlink(*s.machine, enabled != 0);
}

void BiosReadDacBlock(uint16_t first, uint16_t count, uint8_t* destination) {
    auto& s = Current();
    if (TraceBegin(s, "dac-read")) {
        s.tracer->End();
    }
    // Entries past 255 do not exist; the block stops there.
    for (uint16_t i = 0; i < count && first + i < 256; ++i) {
        memcpy(destination + 3 * i, s.machine->dac.entries + 3 * (first + i), 3);
    }
}

void BiosWriteDacBlock(uint16_t first, uint16_t count, const uint8_t* source) {
    auto& s = Current();
    const uint16_t entries = pc::DacEntriesFrom(first, count);
    if (TraceBegin(s, "dac-write")) {
        s.tracer->Bytes(source, 3u * entries);
        s.tracer->End();
    }
    pc::Machine& m = *s.machine;
    // The colours written last must reach the screen for one whole refresh
    // before they are replaced, or a fast fade would skip steps unseen.
    if (s.host->NowNs() < m.dacHoldUntilNs) {
        pc::session::RunUntil(s, m.dacHoldUntilNs);
    }
    pc::WriteDacEntries(m, first, count, source);
    m.dacHoldUntilNs = pc::RefreshAfterNs(s.host->NowNs());
}

void PortOut(uint16_t port, uint8_t value) {
    auto& s = Current();
    if (TraceBegin(s, "port")) {
        s.tracer->Hex(port, 3);
        s.tracer->Hex(value, 2);
        s.tracer->End();
    }
    pc::Dac& dac = s.machine->dac;
    if (port == kDacWriteIndexPort) {
        dac.writeIndex = value;
        dac.component = 0;
    } else if (port == kDacDataPort) {
        pc::WriteDacData(*s.machine, value);
    }
}

void FrameStore(uint16_t offset, uint8_t value) {
    auto& s = Current();
    if (TraceBegin(s, "store")) {
        s.tracer->Hex(offset, 4);
        s.tracer->Hex(value, 2);
        s.tracer->End();
    }
    pc::StoreFrameByte(*s.machine, offset, value);
}

void FrameCopy(uint16_t offset, const uint8_t* source, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        FrameStore(static_cast<uint16_t>(offset + i), source[i]);
    }
}

void SwitchTextMode(uint16_t mode) {
    auto& s = Current();
    if (TraceBegin(s, "textmode")) {
        s.tracer->Decimal(mode);
        s.tracer->End();
    }
    pc::Machine& m = *s.machine;
    pc::SetModeIfKnown(m, static_cast<uint8_t>(mode & 0xFF));
    if ((mode & 0x100) != 0) pc::LoadFont8x8(m);
}

void PlaceCursor(uint8_t column, uint8_t row) {
    auto& s = Current();
    if (TraceBegin(s, "cursor-place")) {
        s.tracer->Decimal(column);
        s.tracer->Decimal(row);
        s.tracer->End();
    }
    // 1-based, as the runtime counts; 0 is off the screen.
    if (column >= 1 && row >= 1) {
        pc::MoveCursor(*s.machine, static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1));
    }
}
