# The sources the host build and INTRO.EXE share, listed once: the
# presentation's own code and the DOS runtime that both backends run. Paths
# are relative to the project root; intro_portable_sources() makes them
# absolute. Included by the top-level CMakeLists.txt and by
# platform/dos/CMakeLists.txt.
set(INTRO_PROGRAM_SOURCES intro/intro.cpp intro/picture_screen.cpp)
# A made intro's assets put in place of the stored ones: the hosts and the
# DOS template that intro-make fills have it, the stored INTRO.EXE not.
set(INTRO_MADE_SOURCES intro/made_assets.cpp)
set(INTRO_FADER_SOURCES fader/fader.cpp fader/fade_math.cpp)
set(INTRO_CREDITS_SOURCES credits/credits.cpp credits/credits_pieces.cpp)
set(INTRO_RUNTIME_SOURCES platform/runtime/key_wait.cpp platform/runtime/text_streams.cpp)

# How a 16-bit DOS target compiles them: 386 real mode (32-bit code with
# operand-size prefixes), no exceptions, no RTTI, no host library and no
# header but the compiler's own freestanding ones (stdint.h and the like).
# INTRO.EXE is built this way, and the freestanding check compiles every
# shared source with them.
function(intro_freestanding_flags out compiler)
  execute_process(COMMAND ${compiler} -print-file-name=include
    OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out}
    -std=c++20 -m16 -march=i386 -Os
    -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables
    -mpreferred-stack-boundary=2
    -nostdinc -nostdinc++ -isystem ${compiler_include}
    -Wall -Wextra
    PARENT_SCOPE)
endfunction()

# VAR receives the absolute paths of the named lists' sources under ROOT.
function(intro_portable_sources var root)
  set(paths)
  foreach(list ${ARGN})
    foreach(source ${${list}})
      list(APPEND paths ${root}/${source})
    endforeach()
  endforeach()
  set(${var} ${paths} PARENT_SCOPE)
endfunction()
