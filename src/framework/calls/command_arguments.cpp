/*
 * Reads command arguments out of a JSON object: each reader finds the key and checks its kind,
 * then either returns the value or passes a Refusal to the family's text function, which words it.
 */
#include "framework/calls/command_arguments.hpp"

namespace till::framework {

// Only a reference to the arguments is kept, so they must outlive the reader.
ArgumentReader::ArgumentReader(const nlohmann::json& args, ArgumentTexts texts) : args_(args), texts_(std::move(texts))
{
}

const nlohmann::json* ArgumentReader::find(std::string_view key) const
{
    // Arguments that are not an object make every key absent.
    if (!args_.is_object())
        return nullptr;
    const auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

bool ArgumentReader::has(std::string_view key) const
{
    const auto* found = find(key);
    // A key holding null is reported as not there, though find() would return it.
    return found && !found->is_null();
}

// found may be null here when the key is absent; the text function gets it as it is.
std::string ArgumentReader::refusal(std::string_view key, std::string_view expected) const
{
    return texts_(Refusal{.fault = Refusal::Fault::wrong_kind, .key = key, .expected = expected, .found = find(key)});
}

Argument<nlohmann::json> ArgumentReader::value(std::string_view key) const
{
    const auto* found = find(key);
    if (!found)
        return {std::nullopt, texts_(Refusal{.fault = Refusal::Fault::missing, .key = key})};
    return {*found, {}};
}

template <class T, class Takes>
Argument<T> ArgumentReader::typed(std::string_view key, std::string_view expected, Takes takes) const
{
    const auto* found = find(key);
    if (!found)
        return {std::nullopt, texts_(Refusal{.fault = Refusal::Fault::missing, .key = key, .expected = expected})};
    // The value is converted only after takes() accepts it, so get<T> never meets a value of the
    // wrong kind.
    if (!takes(*found))
        return {std::nullopt,
            texts_(Refusal{.fault = Refusal::Fault::wrong_kind, .key = key, .expected = expected, .found = found})};
    return {found->get<T>(), {}};
}

Argument<std::string> ArgumentReader::text(std::string_view key, std::string_view expected) const
{
    return typed<std::string>(key, expected, [](const nlohmann::json& value) { return value.is_string(); });
}

Argument<std::int64_t> ArgumentReader::integer(
    std::string_view key, std::string_view expected, std::int64_t lowest, std::int64_t highest) const
{
    return typed<std::int64_t>(key, expected, [&](const nlohmann::json& value) {
        // The bounds are inclusive: with lowest 1 and highest 10, both 1 and 10 pass and 0 is
        // refused as the wrong kind.
        return value.is_number_integer() && value.get<std::int64_t>() >= lowest && value.get<std::int64_t>() <= highest;
    });
}

Argument<bool> ArgumentReader::boolean(std::string_view key, std::string_view expected) const
{
    return typed<bool>(key, expected, [](const nlohmann::json& value) { return value.is_boolean(); });
}

Argument<std::vector<std::uint8_t>> ArgumentReader::bytes(std::string_view key, std::string_view expected) const
{
    const auto* found = find(key);
    if (!found)
        return {std::nullopt, texts_(Refusal{.fault = Refusal::Fault::missing, .key = key, .expected = expected})};
    if (!found->is_array())
        return {std::nullopt,
            texts_(Refusal{.fault = Refusal::Fault::wrong_kind, .key = key, .expected = expected, .found = found})};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(found->size());
    for (const auto& element : *found) {
        // [1, 256] is refused at 256 and [1.0] at 1.0, each with found pointing at that element,
        // not at the whole list.
        if (!element.is_number_integer() || element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255)
            return {std::nullopt,
                texts_(Refusal{
                    .fault = Refusal::Fault::bad_element, .key = key, .expected = expected, .found = &element})};
        bytes.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
    }
    return {std::move(bytes), {}};
}

ArgumentTexts named_argument_texts(std::string prefix)
{
    return [prefix = std::move(prefix)](const Refusal& refusal) -> std::string {
        // With prefix "the argument " and key "path", a missing key reads "the argument path is
        // missing".
        const std::string name = prefix + std::string(refusal.key);
        switch (refusal.fault) {
        case Refusal::Fault::missing:
            return name + " is missing";
        case Refusal::Fault::bad_element:
            return name + " must hold numbers from 0 to 255";
        case Refusal::Fault::refused:
            return name + ": " + std::string(refusal.reason);
        case Refusal::Fault::wrong_kind:
            break;
        }
        return name + " must be " + std::string(refusal.expected);
    };
}

ArgumentTexts command_argument_texts(std::string command)
{
    return [command = std::move(command)](const Refusal& refusal) {
        // Every fault gets this same text; the reason and found value are not used.
        return "invalid args `" + std::string(refusal.key) + "` for command `" + command + "`: expected "
            + std::string(refusal.expected);
    };
}

} // namespace till::framework
