# The build step that turns assets/title.png into PictureImage and
# PictureColorTable, shared by the host build and the DOS build, and the
# png-to-asset tool for the builds that stand apart from the host build (the
# DOS build, the web page's build-machine tools).
function(intro_picture_assets output root)
  add_custom_command(OUTPUT ${output}
    COMMAND png-to-asset assets/title.png ${output}
    WORKING_DIRECTORY ${root}
    DEPENDS png-to-asset ${root}/assets/title.png
    COMMENT "Converting assets/title.png into PictureImage and PictureColorTable"
    VERBATIM)
endfunction()

# png-to-asset for the build machine, from its sources in tools/build_steps/.
function(intro_png_to_asset_tool root)
  find_package(PNG REQUIRED)
  add_executable(png-to-asset
    ${root}/tools/build_steps/png_to_asset/png_to_asset.cpp
    ${root}/tools/build_steps/png_to_asset/picture_asset.cpp
    ${root}/tools/picture/indexed_png.cpp
    ${root}/results/input_file.cpp)
  target_include_directories(png-to-asset PRIVATE
    ${root} ${root}/tools/build_steps/png_to_asset ${root}/tools/picture)
  target_link_libraries(png-to-asset PRIVATE PNG::PNG)
endfunction()
