#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace till::framework {

// One argument a command refuses, for its family of commands to word.
struct Refusal {
    enum class Fault {
        missing,     // the key is absent
        wrong_kind,  // its value is not what the command takes there
        bad_element, // the list holds an element that is not a byte
        refused,     // the value's own reader refused it, saying why in `reason`
    };
    Fault fault = Fault::missing;
    std::string_view key{};
    std::string_view expected{};           // what the command takes there, in the family's words (none for value())
    const nlohmann::json* found = nullptr; // the value, or the element, when there is one
    std::string_view reason{};
};

// Each family of commands (the host's, the framework's own, each plugin's) words its
// refusals its own way; page script and the tests rely on those texts.
using ArgumentTexts = std::function<std::string(const Refusal&)>;

// The value of one argument, or the text the call is refused with.
template <class T> struct Argument {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
    const T& operator*() const { return *value; }
    T& operator*() { return *value; }
    const T* operator->() const { return &*value; }
};

// The value, or `Error` with the refusal's text, for callers that answer by throwing.
template <class Error, class T> T value_or_throw(Argument<T> argument)
{
    if (!argument)
        throw Error(std::move(argument.error));
    return std::move(*argument);
}

// The one reader of command arguments: looks a key up in the arguments object and
// takes its value when it is of the kind asked for. Nothing throws: a refusal comes
// back as the text of the family's words. A key holding null is there (and of the
// wrong kind for every reader but value()); has() tells absent and null apart from
// present, for arguments that may be left out.
class ArgumentReader {
public:
    ArgumentReader(const nlohmann::json& args, ArgumentTexts texts);

    bool has(std::string_view key) const;
    Argument<nlohmann::json> value(std::string_view key) const;
    Argument<std::string> text(std::string_view key, std::string_view expected) const;
    Argument<std::int64_t> integer(std::string_view key, std::string_view expected,
        std::int64_t lowest = std::numeric_limits<std::int64_t>::min(),
        std::int64_t highest = std::numeric_limits<std::int64_t>::max()) const;
    Argument<bool> boolean(std::string_view key, std::string_view expected) const;
    // A list of integers 0-255, one per byte (1.0 or 1e2 are numbers, not bytes).
    Argument<std::vector<std::uint8_t>> bytes(std::string_view key, std::string_view expected) const;

    // Reads the value with `reader`, which throws std::exception saying why it cannot
    // take it.
    template <class T>
    Argument<T> read(std::string_view key, const std::function<T(const nlohmann::json&)>& reader) const
    {
        const auto* found = find(key);
        if (!found)
            return {std::nullopt, texts_(Refusal{.fault = Refusal::Fault::missing, .key = key})};
        try {
            return {reader(*found), {}};
        } catch (const std::exception& error) {
            return {std::nullopt,
                texts_(Refusal{.fault = Refusal::Fault::refused, .key = key, .found = found, .reason = error.what()})};
        }
    }

    // The text for a value the caller's own check refuses.
    std::string refusal(std::string_view key, std::string_view expected) const;

private:
    const nlohmann::json* find(std::string_view key) const;
    template <class T, class Takes>
    Argument<T> typed(std::string_view key, std::string_view expected, Takes takes) const;

    const nlohmann::json& args_;
    ArgumentTexts texts_;
};

// The plugins' words: "<prefix><key> is missing", "<prefix><key> must be <expected>",
// with `prefix` "the argument " or the name of the object the key is in.
ArgumentTexts named_argument_texts(std::string prefix);

// The framework's own commands word every refusal alike, "invalid args `key` for
// command `name`: expected ...", naming both as the host commands do.
ArgumentTexts command_argument_texts(std::string command);

} // namespace till::framework
