# The build step that turns assets/title.png into PictureImage and
# PictureColorTable, shared by the host build and the DOS build; each
# defines its own png-to-asset target for the build machine.
function(intro_picture_assets output root)
  add_custom_command(OUTPUT ${output}
    COMMAND png-to-asset assets/title.png ${output}
    WORKING_DIRECTORY ${root}
    DEPENDS png-to-asset ${root}/assets/title.png
    COMMENT "Converting assets/title.png into PictureImage and PictureColorTable"
    VERBATIM)
endfunction()
