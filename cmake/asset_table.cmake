# The embedded asset table: the lookup that serves it, and a function that packs a
# directory into a static library holding one table.
enable_language(ASM)

add_library(till_assets_lookup STATIC
  ${PROJECT_SOURCE_DIR}/src/framework/assets/asset_table.cpp
  ${PROJECT_SOURCE_DIR}/src/framework/assets/brotli_stream.cpp
  ${PROJECT_SOURCE_DIR}/src/framework/assets/content_type.cpp
  ${PROJECT_SOURCE_DIR}/src/framework/assets/percent_decoding.cpp
  ${PROJECT_SOURCE_DIR}/src/framework/assets/serve_asset.cpp)
target_include_directories(till_assets_lookup PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(till_assets_lookup PRIVATE PkgConfig::BROTLI_DEC till_handles)

# till_add_asset_table(NAME <library> DIRECTORY <dir> [FUNCTION <name>] [DEPENDS <targets or files>])
# Packs every file under DIRECTORY, at build time, into the static library NAME,
# which declares `const till::framework::assets::AssetTable& <FUNCTION>() noexcept;` in the
# header "<FUNCTION>.hpp" (FUNCTION defaults to embedded_asset_table). DEPENDS names
# what makes the directory, e.g. the front end's build target or its stamp file.
function(till_add_asset_table)
  cmake_parse_arguments(A "" "NAME;DIRECTORY;FUNCTION" "DEPENDS" ${ARGN})
  if(NOT A_NAME OR NOT A_DIRECTORY)
    message(FATAL_ERROR "till_add_asset_table needs NAME and DIRECTORY")
  endif()
  if(NOT A_FUNCTION)
    set(A_FUNCTION embedded_asset_table)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_generated)
  # The directory may be made only by the build; the glob is checked again at every
  # build, so files that come or go make CMake look afresh.
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS FOLLOW_SYMLINKS LIST_DIRECTORIES false ${A_DIRECTORY}/*)
  add_custom_command(
    OUTPUT ${out}/${A_NAME}.blob ${out}/${A_NAME}.S ${out}/${A_NAME}.cpp ${out}/include/${A_FUNCTION}.hpp
    COMMAND till_asset_table_generator --directory ${A_DIRECTORY} --output ${out}
            --library ${A_NAME} --function ${A_FUNCTION}
    DEPENDS till_asset_table_generator ${inputs} ${A_DEPENDS}
    COMMENT "Packing the assets of ${A_DIRECTORY}"
    VERBATIM)
  set_source_files_properties(${out}/${A_NAME}.S PROPERTIES OBJECT_DEPENDS ${out}/${A_NAME}.blob)
  add_library(${A_NAME} STATIC ${out}/${A_NAME}.cpp ${out}/${A_NAME}.S)
  target_include_directories(${A_NAME} PUBLIC ${out}/include)
  target_link_libraries(${A_NAME} PUBLIC till_assets_lookup)
endfunction()
