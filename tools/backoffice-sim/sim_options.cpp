/*
 * Turns the command-line flags into SimOptions and holds the usage text. parse_options walks the
 * arguments once, lets each flag that takes a value consume the next argument, and reads every
 * number through read_whole or read_seconds, which throw std::invalid_argument naming the flag.
 * The checks that involve several flags, such as the round length against the closing part and the
 * default data file, run only after the loop, so flag order never matters.
 */
#include "sim_options.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace till::backoffice_sim {

const char* const usage_text = R"(Usage: backoffice-sim [options]
A back-office service for the keno till, on http://127.0.0.1:PORT/v1.
The first line written to standard output is the port it listens on.

  --port N              port on 127.0.0.1 (default 8787; 0 picks a free one)
  --round-seconds S     length of a keno round (default 240; at least 0.5)
  --close-seconds S     bets close this long before a round ends
                        (default 10, or a quarter of a round shorter than 40 s)
  --data FILE           user and club list (default users.json beside the program)
  --delay-ms N          answer every request N ms late
  --fail-500-json       answer 500 with an envelope
  --fail-500-text       answer 500 with a plain-text body
  --wrong-code          successful answers carry the envelope code 400
  --unauthorized        answer 401 to every request
  --unusable-sale-answer
                        make sales and repeats, but answer them 201 with a
                        numeric cupon, a text round and null bets
  --fault-path PREFIX   the six flags above act only on paths under /v1/ that
                        begin with PREFIX (e.g. keno4min/tickets)
  --preload-tickets USER:N
                        start USER's shift with N tickets already sold
                        (one line of 500 pesos each, in the rounds drawn at start)
  --hash-password       read a password from standard input, print its hash, exit
  --help                print this text
)";

namespace {

// Finds the folder of the running program through the Linux /proc/self/exe link; when that link
// cannot be read, the current working directory is used instead.
std::filesystem::path program_directory()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
}

// Parses the whole text as a base-10 integer within [minimum, maximum]; trailing characters such
// as "12x", an empty text or an out-of-range value all throw.
long long read_whole(std::string_view flag, std::string_view text, long long minimum, long long maximum)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < minimum || value > maximum) {
        throw std::invalid_argument(std::string{flag} + " needs a whole number from " + std::to_string(minimum) + " to "
            + std::to_string(maximum));
    }
    return value;
}

// Reads a decimal number of seconds from 0 to 86400 and rounds it to the nearest millisecond, so
// "0.5" becomes 500 ms and "0.0004" becomes 0 ms.
std::chrono::milliseconds read_seconds(std::string_view flag, std::string_view text)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0
        || seconds > 86400) {
        throw std::invalid_argument(std::string{flag} + " needs a number of seconds from 0 to 86400");
    }
    return std::chrono::milliseconds{std::llround(seconds * 1000)};
}

} // namespace

SimOptions parse_options(std::span<const char* const> arguments)
{
    SimOptions options;
    std::optional<std::chrono::milliseconds> closed_part;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view flag = arguments[i];
        // Returns the argument after the flag and moves i past it, so the loop never reads that
        // value as a flag; a flag that needs a value but comes last throws.
        const auto value = [&]() -> std::string_view {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument(std::string{flag} + " needs a value");
            }
            return arguments[++i];
        };
        if (flag == "--port") {
            options.port = static_cast<int>(read_whole(flag, value(), 0, 65535));
        } else if (flag == "--round-seconds") {
            options.round_length = read_seconds(flag, value());
        } else if (flag == "--close-seconds") {
            closed_part = read_seconds(flag, value());
        } else if (flag == "--data") {
            options.data_file = value();
        } else if (flag == "--delay-ms") {
            options.faults.delay = std::chrono::milliseconds{read_whole(flag, value(), 0, 600'000)};
        } else if (flag == "--fail-500-json") {
            options.faults.fail_with_json = true;
        } else if (flag == "--fail-500-text") {
            options.faults.fail_without_json = true;
        } else if (flag == "--wrong-code") {
            options.faults.wrong_code = true;
        } else if (flag == "--unauthorized") {
            options.faults.unauthorized = true;
        } else if (flag == "--unusable-sale-answer") {
            options.faults.unusable_sale_answer = true;
        } else if (flag == "--fault-path") {
            options.faults.path_prefix = value();
        } else if (flag == "--preload-tickets") {
            const std::string_view text = value();
            // Splits at the last colon, so a user name may itself hold colons; a text with no
            // colon, or with the colon first and so an empty name, is refused.
            const std::size_t colon = text.rfind(':');
            if (colon == std::string_view::npos || colon == 0) {
                throw std::invalid_argument(std::string{flag} + " needs USER:N");
            }
            options.preload_user = text.substr(0, colon);
            options.preload_count = static_cast<std::size_t>(read_whole(flag, text.substr(colon + 1), 1, 100'000));
        } else if (flag == "--hash-password") {
            options.hash_password = true;
        } else if (flag == "--help") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option " + std::string{flag});
        }
    }
    // read_seconds accepts zero, so the half-second lower bound for a round is enforced here, once
    // the final round length is known.
    if (options.round_length < std::chrono::milliseconds{500}) {
        throw std::invalid_argument("--round-seconds needs at least 0.5 seconds");
    }
    // Without --close-seconds the closing part is the smaller of 10 s and a quarter of the round:
    // a 240 s round gives 10 s, a 20 s round gives 5 s.
    options.closed_part = closed_part.value_or(std::min(options.closed_part, options.round_length / 4));
    // A closing part must leave some open time, so --close-seconds 240 with a 240 s round throws.
    if (options.closed_part >= options.round_length) {
        throw std::invalid_argument("--close-seconds must be shorter than a round");
    }
    // An empty path, whether never set or given as --data "", falls back to users.json beside the
    // program.
    if (options.data_file.empty()) {
        options.data_file = program_directory() / "users.json";
    }
    return options;
}

} // namespace till::backoffice_sim
