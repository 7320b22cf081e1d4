/*
 * Reads keno tickets and PDF settings from parsed JSON into records, refusing wrong types,
 * out-of-range integers and bad dates with a RecordError that names the value and what was
 * expected. Each record type is described once as a Shape, a name and its fields in order, each
 * with a key and a reader function; read_record accepts either an object keyed by field names or
 * an array listing the fields in that order. Nested records and lists are read by recursing
 * through the same readers.
 */
#include "keno/records.hpp"

#include <array>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "keno/rfc3339.hpp"

namespace till::keno {

namespace {

using nlohmann::json;

std::string describe(const json& value)
{
    // Names a value for error texts, with the value itself for scalars: 7 gives integer `7`, "x"
    // gives string "x".
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case json::value_t::string:
        return "string " + value.dump();
    case json::value_t::array:
        return "array";
    case json::value_t::object:
        return "object";
    case json::value_t::binary:
    case json::value_t::discarded:
        break;
    }
    // binary and discarded values both end up here.
    return "binary data";
}

[[noreturn]] void invalid_type(const json& value, std::string_view expected)
{
    throw RecordError("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

[[noreturn]] void invalid_value(const json& value, std::string_view expected)
{
    throw RecordError("invalid value: " + describe(value) + ", expected " + std::string(expected));
}

// 4294967295 passes; 4294967296 and -1 give an invalid value error; 1.0 gives an invalid type
// error naming floating point `1.0`.
std::uint32_t read_u32(const json& value)
{
    constexpr std::string_view expected = "an unsigned 32-bit integer";
    // The parser keeps integers apart from numbers written with a fraction or an
    // exponent (number_float), and non-negative integers apart from negative ones.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::numeric_limits<std::uint32_t>::max())
            invalid_value(value, expected);
        return static_cast<std::uint32_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < 0 || number > std::numeric_limits<std::uint32_t>::max())
            invalid_value(value, expected);
        return static_cast<std::uint32_t>(number);
    }
    invalid_type(value, expected);
}

double read_number(const json& value)
{
    if (!value.is_number())
        invalid_type(value, "a number");
    // Any kind of number is accepted, integers included, and converted to double.
    return value.get<double>();
}

bool read_bool(const json& value)
{
    if (!value.is_boolean())
        invalid_type(value, "a boolean");
    return value.get<bool>();
}

std::string read_text(const json& value)
{
    if (!value.is_string())
        invalid_type(value, "a string");
    return value.get<std::string>();
}

std::chrono::sys_time<std::chrono::nanoseconds> read_instant(const json& value)
{
    // A parse failure's Rfc3339Error becomes a RecordError carrying its text.
    if (!value.is_string())
        invalid_type(value, "an RFC 3339 formatted date and time string");
    try {
        return parse_rfc3339(value.get_ref<const std::string&>());
    } catch (const Rfc3339Error& error) {
        throw RecordError(std::string("invalid RFC 3339 date and time: ") + error.what());
    }
}

// Elements are read in order with read_element; the first failing element's error ends the read.
template <class Element, class ReadElement> std::vector<Element> read_list(const json& value, ReadElement read_element)
{
    if (!value.is_array())
        invalid_type(value, "an array");
    std::vector<Element> list;
    list.reserve(value.size());
    for (const auto& element : value)
        list.push_back(read_element(element));
    return list;
}

// A record is described once by its fields in declaration order; the object form
// and the array form are both read from that one description.
template <class Record> struct Field {
    std::string_view key;
    // A plain function pointer, so the captureless lambdas of the shapes below fit a constexpr
    // table.
    void (*read)(const json& value, Record& record);
};

template <class Record, std::size_t Count> struct Shape {
    std::string_view name;
    std::array<Field<Record>, Count> fields;
};

// Keys that no field names are ignored; each field must appear, and the record starts
// value-initialised before the found fields are read into it.
template <class Record, std::size_t Count> Record read_object(const json& value, const Shape<Record, Count>& shape)
{
    Record record{};
    std::array<bool, Count> seen{};
    // The parsed object holds its keys once each, in ascending byte order.
    for (const auto& [key, item] : value.items()) {
        for (std::size_t i = 0; i < Count; ++i) {
            if (shape.fields[i].key == key) {
                shape.fields[i].read(item, record);
                seen[i] = true;
                break;
            }
        }
    }
    // The first missing field in declaration order is named: {"nums": [1]} for a Bet gives missing
    // field `money`.
    for (std::size_t i = 0; i < Count; ++i) {
        if (!seen[i])
            throw RecordError("missing field `" + std::string(shape.fields[i].key) + "`");
    }
    return record;
}

template <class Record, std::size_t Count> Record read_array(const json& value, const Shape<Record, Count>& shape)
{
    Record record{};
    // Fields are read by position; a short array fails at the first absent one, so [[1,2]] for a
    // Bet gives invalid length 1, expected struct Bet with 2 elements.
    for (std::size_t i = 0; i < Count; ++i) {
        if (i == value.size())
            throw RecordError("invalid length " + std::to_string(i) + ", expected " + std::string(shape.name) + " with "
                + std::to_string(Count) + (Count == 1 ? " element" : " elements"));
        shape.fields[i].read(value[i], record);
    }
    // Extra elements are checked only after every field has been read, so a field error is
    // reported before a length error.
    if (value.size() > Count)
        throw RecordError("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    return record;
}

template <class Record, std::size_t Count> Record read_record(const json& value, const Shape<Record, Count>& shape)
{
    if (value.is_object())
        return read_object(value, shape);
    if (value.is_array())
        return read_array(value, shape);
    // Neither object nor array: the error names the shape as the expected type, such as struct
    // Bet.
    invalid_type(value, shape.name);
}

// Declared ahead because the shapes' lambdas call them while their definitions need the shapes.
Bet read_bet(const json& value);
PrinterSettings read_printer_settings(const json& value);
TicketSettings read_ticket_settings(const json& value);

constexpr Shape<Bet, 2> bet_shape{
    "struct Bet",
    {{
        {"nums", [](const json& v, Bet& r) { r.nums = read_list<std::uint32_t>(v, read_u32); }},
        {"money", [](const json& v, Bet& r) { r.money = read_number(v); }},
    }},
};

// Each bet may be an object or an array of its own, whichever form the ticket itself takes.
constexpr Shape<Keno4MinTicket, 5> ticket_shape{
    "struct Keno4MinTicket",
    {{
        {"id", [](const json& v, Keno4MinTicket& r) { r.id = read_text(v); }},
        {"round", [](const json& v, Keno4MinTicket& r) { r.round = read_u32(v); }},
        {"cupon", [](const json& v, Keno4MinTicket& r) { r.cupon = read_text(v); }},
        {"createdAt", [](const json& v, Keno4MinTicket& r) { r.created_at = read_instant(v); }},
        {"bets", [](const json& v, Keno4MinTicket& r) { r.bets = read_list<Bet>(v, read_bet); }},
    }},
};

constexpr Shape<PrinterSettings, 1> printer_shape{
    "struct PrinterSettings",
    {{
        {"width", [](const json& v, PrinterSettings& r) { r.width = read_number(v); }},
    }},
};

constexpr Shape<TicketSettings, 4> ticket_settings_shape{
    "struct TicketSettings",
    {{
        {"disableLogo", [](const json& v, TicketSettings& r) { r.disable_logo = read_bool(v); }},
        {"disableTipsQr", [](const json& v, TicketSettings& r) { r.disable_tips_qr = read_bool(v); }},
        {"showInfo", [](const json& v, TicketSettings& r) { r.show_info = read_bool(v); }},
        {"textInfo", [](const json& v, TicketSettings& r) { r.text_info = read_text(v); }},
    }},
};

// printer and ticket are read as whole records, so their own missing fields or bad lengths are
// reported from inside.
constexpr Shape<PdfSettings, 2> pdf_settings_shape{
    "struct PdfSettings",
    {{
        {"printer", [](const json& v, PdfSettings& r) { r.printer = read_printer_settings(v); }},
        {"ticket", [](const json& v, PdfSettings& r) { r.ticket = read_ticket_settings(v); }},
    }},
};

Bet read_bet(const json& value) { return read_record(value, bet_shape); }
PrinterSettings read_printer_settings(const json& value) { return read_record(value, printer_shape); }
TicketSettings read_ticket_settings(const json& value) { return read_record(value, ticket_settings_shape); }

} // namespace

Keno4MinTicket read_keno4min_ticket(const nlohmann::json& value) { return read_record(value, ticket_shape); }

PdfSettings read_pdf_settings(const nlohmann::json& value) { return read_record(value, pdf_settings_shape); }

} // namespace till::keno
