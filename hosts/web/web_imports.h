// What the page's script gives the web host (web_imports.js). The two
// waits are asynchronous: the program's stack is set aside while the
// browser runs its event loop, and they return inside an animation frame,
// so that whatever the host draws before its next wait is what that frame
// shows.
#pragma once

#include <stdint.h>

extern "C" {

// The page's clock: ms since the page started loading.
double web_real_ms(void);

// Returns in the next animation frame.
void web_next_frame(void);

// Returns in the first animation frame after an input arrived or the
// page's clock reached `wakeAtMs` (negative: no time limit).
void web_await_input(double wakeAtMs);

// The next input, or -1 when none is waiting: a PC keyboard word
// (1-FFFFh), web::kCtrlBreak or web::kRestart.
int32_t web_take_input(void);

// Shows `width` x `height` pixels of RGBA; `scaleX` and `scaleY` are the
// whole factors that make the picture 4:3 (for screenshots).
void web_present(const uint8_t* rgba, int32_t width, int32_t height, int32_t scaleX, int32_t scaleY);

// The page's state: the program waits for its `ordinal`-th key; the run
// has ended with `exitCode`.
void web_key_wait(int32_t ordinal);
void web_run_ended(int32_t exitCode);
}
