# Compiles every source the host build and INTRO.EXE share with the DOS
# target's freestanding flags and no host header, as INTRO.EXE's build
# would, but with nothing else installed than g++: a stray host include, a
# heap call or an exception fails here, in the host's test suite.
#   cmake -DCOMPILER=g++ -DROOT=<project root> -P FreestandingCheck.cmake
include(${ROOT}/cmake/PortableSources.cmake)
intro_freestanding_flags(flags ${COMPILER})
intro_portable_sources(sources ${ROOT}
  INTRO_PROGRAM_SOURCES INTRO_FADER_SOURCES INTRO_CREDITS_SOURCES INTRO_RUNTIME_SOURCES)
set(failed 0)
foreach(source ${sources})
  execute_process(
    COMMAND ${COMPILER} ${flags} -Werror -I${ROOT}
            -c ${source} -o /dev/null
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message("${source}:\n${errors}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
list(LENGTH sources count)
if(failed)
  message(FATAL_ERROR "${failed} of ${count} shared sources do not compile freestanding for 386 real mode")
endif()
message("${count} shared sources compile freestanding for 386 real mode")
