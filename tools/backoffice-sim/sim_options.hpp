#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>

#include "fault_injection.hpp"

namespace till::backoffice_sim {

struct SimOptions {
    int port = 8787;
    std::chrono::milliseconds round_length{std::chrono::minutes{4}};
    std::chrono::milliseconds closed_part{std::chrono::seconds{10}};
    std::filesystem::path data_file;
    FaultSettings faults;
    std::string preload_user; // user name whose shift starts with preload_count tickets
    std::size_t preload_count = 0;
    bool hash_password = false;
    bool help = false;
};

// Reads the command line (without the program name); throws std::invalid_argument
// with a text naming the flag at fault.
SimOptions parse_options(std::span<const char* const> arguments);

extern const char* const usage_text;

} // namespace till::backoffice_sim
