# cmake -P script: writes the C++ source that carries config/ into the executable.
# Inputs: OUTPUT, APP_CONFIG, CAPABILITIES, MANIFEST_DIR, ICON_RGBA, ASSET_TABLE_HEADER,
# DEVELOPER_TOOLS (a CMake boolean).
function(raw_string_of file out_var)
  file(READ ${file} content)
  string(FIND "${content}" ")till_json\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the raw string delimiter")
  endif()
  set(${out_var} "R\"till_json(${content})till_json\"" PARENT_SCOPE)
endfunction()

raw_string_of(${APP_CONFIG} app_config)
raw_string_of(${CAPABILITIES} capabilities)
file(GLOB manifests ${MANIFEST_DIR}/*.json)
list(SORT manifests)
set(manifest_items "")
foreach(manifest IN LISTS manifests)
  raw_string_of(${manifest} text)
  string(APPEND manifest_items "    ${text},\n")
endforeach()

if(DEVELOPER_TOOLS)
  set(developer_tools true)
else()
  set(developer_tools false)
endif()

file(READ ${ICON_RGBA} icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," icon_bytes "${icon_hex}")

file(WRITE ${OUTPUT}.tmp "// Generated at build time from config/; do not edit.
#include \"app/packaged_data.hpp\"
#include \"${ASSET_TABLE_HEADER}\"

namespace till::app {

namespace {
constexpr std::string_view manifests[] = {
${manifest_items}};
constexpr std::uint8_t icon_rgba[] = {${icon_bytes}};
} // namespace

const PackagedData& packaged_data()
{
    static const PackagedData data{
        ${app_config},
        ${capabilities},
        manifests,
        icon_rgba,
        framework::assets::embedded_asset_table(),
        ${developer_tools},
    };
    return data;
}

} // namespace till::app
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
