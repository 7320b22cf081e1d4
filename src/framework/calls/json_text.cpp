#include "framework/calls/json_text.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <simdjson.h>

namespace till::framework {

namespace {

using nlohmann::json;

// nlohmann keeps every integer that is not negative as unsigned (here and in append_value).
json number_from(std::int64_t value) { return value < 0 ? json(value) : json(static_cast<std::uint64_t>(value)); }

json value_from(simdjson::dom::element element, std::size_t depth);

JsonTooDeep too_deep()
{
    return JsonTooDeep("the JSON text nests arrays and objects more than " + std::to_string(max_json_depth) + " deep");
}

// The numbers of an array are made in their own slots: each built elsewhere and moved
// there would cost nlohmann three destructions more, a third of reading a long array.
template <json::value_t kind, class Number> void append_number(json::array_t& values, Number number)
{
    values.emplace_back(kind).get_ref<Number&>() = number;
}

void append_value(json::array_t& values, simdjson::dom::element item, std::size_t depth)
{
    switch (item.type()) {
    case simdjson::dom::element_type::INT64:
        if (const std::int64_t number = item.get_int64().value_unsafe(); number < 0)
            append_number<json::value_t::number_integer>(values, number);
        else
            append_number<json::value_t::number_unsigned>(values, static_cast<std::uint64_t>(number));
        break;
    case simdjson::dom::element_type::UINT64:
        append_number<json::value_t::number_unsigned>(values, item.get_uint64().value_unsafe());
        break;
    case simdjson::dom::element_type::DOUBLE:
        append_number<json::value_t::number_float>(values, item.get_double().value_unsafe());
        break;
    default:
        values.push_back(value_from(item, depth));
    }
}

// `depth` is the element's own level: the text's root is at 1.
json value_from(simdjson::dom::element element, std::size_t depth)
{
    const bool structured
        = element.type() == simdjson::dom::element_type::ARRAY || element.type() == simdjson::dom::element_type::OBJECT;
    if (structured && depth > max_json_depth)
        throw too_deep();
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array items(element);
        json array = json::array();
        auto& values = array.get_ref<json::array_t&>();
        values.reserve(items.size());
        for (const simdjson::dom::element item : items)
            append_value(values, item, depth + 1);
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object fields(element);
        json object = json::object();
        auto& members = object.get_ref<json::object_t&>();
        // A repeated key keeps its last value, as nlohmann does.
        for (const auto [key, value] : fields)
            members[std::string(key)] = value_from(value, depth + 1);
        return object;
    }
    case simdjson::dom::element_type::INT64:
        return number_from(element.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return element.get_uint64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case simdjson::dom::element_type::STRING:
        return std::string(element.get_string().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return element.get_bool().value_unsafe();
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

bool holds_no_structure(const json::array_t& values)
{
    return std::none_of(values.begin(), values.end(), [](const json& item) { return item.is_structured(); });
}

} // namespace

void free_json(nlohmann::json& value)
{
    // What still holds arrays or objects waits here, taken out of its parent, so that
    // no release recurses.
    std::vector<json> pending;
    pending.push_back(std::move(value));
    value = nullptr;
    while (!pending.empty()) {
        json item = std::move(pending.back());
        pending.pop_back();
        if (item.is_object()) {
            for (auto& [key, member] : item.get_ref<json::object_t&>())
                if (member.is_structured())
                    pending.push_back(std::move(member));
        } else if (item.is_array()) {
            auto& values = item.get_ref<json::array_t&>();
            if (holds_no_structure(values)) {
                const json::array_t flat = std::move(values);
            } else {
                for (auto& element : values)
                    if (element.is_structured())
                        pending.push_back(std::move(element));
            }
        }
    }
}

nlohmann::json read_json_text(std::string_view text)
{
    // Kept per thread, so that its buffers serve the next call. Its depth lets through
    // one level more than the bound, which value_from judges exactly: simdjson counts
    // an empty array or object at the deepest level apart from others.
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        if (made.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, max_json_depth + 2) != simdjson::SUCCESS)
            throw std::bad_alloc();
        return made;
    }();
    simdjson::dom::element root;
    const auto error = parser.parse(text.data(), text.size()).get(root);
    if (error == simdjson::SUCCESS)
        return value_from(root, 1);
    if (error == simdjson::DEPTH_ERROR)
        throw too_deep();
    // simdjson refuses some texts nlohmann takes (integers beyond 64 bits become
    // floating point there) and says nothing about the others: nlohmann judges them.
    // It is told the depth of each array and object it starts, its parent's level.
    const json::parser_callback_t bounded = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::array_start || event == json::parse_event_t::object_start)
            && static_cast<std::size_t>(depth) >= max_json_depth)
            throw too_deep();
        return true;
    };
    return json::parse(text, bounded, false);
}

} // namespace till::framework
