// Packs a built front end into an asset table: every file of the directory becomes
// one brotli stream in a blob, with a generated index and accessor.
//
// till_asset_table_generator --directory DIR --output OUT --library NAME --function FUNC

#include <exception>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "asset_files.hpp"
#include "packed_assets.hpp"
#include "table_sources.hpp"

namespace {

std::map<std::string, std::string> read_options(int argc, char** argv)
{
    static const std::map<std::string_view, std::string_view> known{
        {"--directory", "directory"}, {"--output", "output"}, {"--library", "library"}, {"--function", "function"}};
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        const auto name = known.find(argv[i]);
        if (name == known.end() || i + 1 == argc) {
            throw std::invalid_argument(std::string("unexpected argument ") + argv[i]);
        }
        options[std::string(name->second)] = argv[i + 1];
    }
    for (const auto& [flag, option] : known) {
        if (!options.contains(std::string(option))) {
            throw std::invalid_argument("missing " + std::string(flag));
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const auto options = read_options(argc, argv);
        const auto files = till::asset_table::collect_asset_files(options.at("directory"));
        const auto packed = till::asset_table::pack_assets(files);
        till::asset_table::write_table_sources(
            packed, {options.at("library"), options.at("function")}, options.at("output"));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "till_asset_table_generator: " << error.what() << '\n';
        return 1;
    }
}
