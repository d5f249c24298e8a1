// INTRO.EXE's entry: the stored picture, colours and credits are where the
// run reads them already.
#include "dos_runtime.h"

extern "C" void DosMain() { dos::StartIntro(); }
