#include "framework/json_text.hpp"

#include <algorithm>

#include <simdjson.h>

namespace till::framework {

namespace {

using nlohmann::json;

// nlohmann keeps every integer that is not negative as unsigned (here and in append_value).
json number_from(std::int64_t value) { return value < 0 ? json(value) : json(static_cast<std::uint64_t>(value)); }

json value_from(simdjson::dom::element element);

// The numbers of an array are made in their own slots: each built elsewhere and moved
// there would cost nlohmann three destructions more, a third of reading a long array.
template <json::value_t kind, class Number> void append_number(json::array_t& values, Number number)
{
    values.emplace_back(kind).get_ref<Number&>() = number;
}

void append_value(json::array_t& values, simdjson::dom::element item)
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
        values.push_back(value_from(item));
    }
}

json value_from(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array items(element);
        json array = json::array();
        auto& values = array.get_ref<json::array_t&>();
        values.reserve(items.size());
        for (const simdjson::dom::element item : items)
            append_value(values, item);
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object fields(element);
        json object = json::object();
        auto& members = object.get_ref<json::object_t&>();
        // A repeated key keeps its last value, as nlohmann does.
        for (const auto [key, value] : fields)
            members[std::string(key)] = value_from(value);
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
    if (value.is_object()) {
        for (auto& [key, member] : value.get_ref<json::object_t&>())
            free_json(member);
    } else if (value.is_array() && holds_no_structure(value.get_ref<json::array_t&>())) {
        json::array_t values = std::move(value.get_ref<json::array_t&>());
    }
    value = nullptr;
}

nlohmann::json read_json_text(std::string_view text)
{
    // Kept per thread, so that its buffers serve the next call.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS)
        return value_from(root);
    // simdjson refuses some texts nlohmann takes (integers beyond 64 bits become
    // floating point there) and says nothing about the others: nlohmann judges them.
    return json::parse(text, nullptr, false);
}

} // namespace till::framework
