// The desktop keyboard as the PC's: SDL's key positions (USB usages) as PC
// scan codes, SDL's modifier and lock state as the BIOS's shift state, so
// that the words come from the one keyboard table (US layout, whatever the
// desktop's layout is).
#pragma once

#include <SDL.h>

#include "platform/emulated/keyboard.h"

namespace window {

// The PC key at SDL's key position; scan code 0 for keys a PC keyboard
// lacks and for the shift and lock keys themselves.
pc::Key PcKeyOf(SDL_Scancode code);

// Shift, Ctrl and Alt held (either side) and the Caps and Num Lock states.
pc::ShiftState ShiftStateOf(uint16_t modifiers);

}  // namespace window
