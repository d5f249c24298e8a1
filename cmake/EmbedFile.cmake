# A data file built into the program as a byte array, for the data kept
# beside the code that uses it rather than in it:
#   intro_embed_file(OUTPUT INPUT NAME) generates OUTPUT, a C++ source that
#   defines pc::NAME (const uint8_t[]) and pc::NAME##Bytes (const uint16_t)
#   from INPUT's bytes, at build time.
# Run as a script (cmake -DINPUT= -DOUTPUT= -DNAME= -P EmbedFile.cmake) it
# writes the source.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${INPUT} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  if(bytes GREATER 65535)
    message(FATAL_ERROR "${INPUT}: ${bytes} bytes, more than a uint16_t counts")
  endif()
  string(REGEX REPLACE "(..)" "0x\\1," array "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " array "${array}")
  get_filename_component(name ${INPUT} NAME)
  file(WRITE ${OUTPUT}.tmp
    "// Generated from ${name} by cmake/EmbedFile.cmake: do not edit.\n"
    "#include <stdint.h>\n\n"
    "namespace pc {\n"
    "extern const uint8_t ${NAME}[];\n"
    "extern const uint16_t ${NAME}Bytes;\n"
    "const uint8_t ${NAME}[] = {\n    ${array}\n};\n"
    "const uint16_t ${NAME}Bytes = ${bytes};\n"
    "}  // namespace pc\n")
  file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.tmp)
  return()
endif()

set(INTRO_EMBED_FILE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(intro_embed_file output input name)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAME=${name} -P ${INTRO_EMBED_FILE_SCRIPT}
    DEPENDS ${input} ${INTRO_EMBED_FILE_SCRIPT}
    COMMENT "Building ${input} into ${name}"
    VERBATIM)
endfunction()
