/*
 * Checks the two record readers against JSON shaped as the front end sends it.
 * read_keno4min_ticket and read_pdf_settings each take a record either as an object, whose unknown
 * keys are ignored, or as an array of its fields in declaration order. Each either returns the
 * record or throws RecordError. Most cases start from a known-good record, replace one field
 * through a JSON pointer with `with`, or drop keys with `without`, and then compare the error's
 * full text. The wording of every message is therefore pinned as well.
 */
#include "keno/records.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using till::keno::Bet;
using till::keno::Keno4MinTicket;
using till::keno::PdfSettings;
using till::keno::read_keno4min_ticket;
using till::keno::read_pdf_settings;
using till::keno::RecordError;

using namespace std::chrono;

// The ticket as the front end sends it, with its own extra fields.
json front_end_ticket()
{
    // The -05:00 offset makes this five past midnight UTC on the following day. state and total
    // are not ticket fields, so the reader skips them.
    return json::parse(R"({
        "id": "01JN5Z8V2Q3R4S5T6V7W8X9Y0Z",
        "round": 48213,
        "cupon": "000123",
        "createdAt": "2025-03-01T19:05:00-05:00",
        "bets": [{"nums": [1, 2, 80], "money": 2000}, {"nums": [7], "money": 500.5}],
        "state": "PENDING",
        "total": 2500.5
    })");
}

// The settings record as the front end stores it, with its own extra fields.
json front_end_settings()
{
    // Only printer.width and the ticket's disableLogo, disableTipsQr, showInfo and textInfo are
    // read, as the array form below shows. enabled, device, unit and disabledShortVersion are
    // extra.
    return json::parse(R"({
        "printer": {"enabled": true, "device": "Caja 1", "unit": "mm", "width": 58},
        "ticket": {"disableLogo": false, "disableTipsQr": true, "disabledShortVersion": false,
                   "showInfo": true, "textInfo": "Gracias por su compra"}
    })");
}

// Turns the reader's outcome into one string, the RecordError message or "no error", so each case
// compares a single value.
std::string ticket_error(const json& value)
{
    try {
        read_keno4min_ticket(value);
    } catch (const RecordError& error) {
        return error.what();
    }
    return "no error";
}

std::string settings_error(const json& value)
{
    try {
        read_pdf_settings(value);
    } catch (const RecordError& error) {
        return error.what();
    }
    return "no error";
}

// Takes the record by value, so the shared fixture stays untouched. operator[] with a pointer
// creates a missing key, which the CreatedAt case relies on.
json with(json value, const json::json_pointer& at, json replacement)
{
    value[at] = std::move(replacement);
    return value;
}

// Erasing a key the object lacks is harmless, so a case may list keys that are absent.
json without(json value, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        value.erase(key);
    return value;
}

TEST(TicketReader, ReadsTheFrontEndTicketAndIgnoresItsExtraFields)
{
    const Keno4MinTicket ticket = read_keno4min_ticket(front_end_ticket());

    EXPECT_EQ(ticket.id, "01JN5Z8V2Q3R4S5T6V7W8X9Y0Z");
    EXPECT_EQ(ticket.round, 48213u);
    EXPECT_EQ(ticket.cupon, "000123");
    // The offset is applied, so created_at is a UTC instant.
    EXPECT_EQ(ticket.created_at, sys_days{2025y / March / 2} + 5min);
    ASSERT_EQ(ticket.bets.size(), 2u);
    EXPECT_EQ(ticket.bets[0].nums, (std::vector<std::uint32_t>{1, 2, 80}));
    EXPECT_EQ(ticket.bets[0].money, 2000.0);
    EXPECT_EQ(ticket.bets[1].nums, (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(ticket.bets[1].money, 500.5);
}

// A bet may be an array of nums then money, and both bet forms can mix in one list. The Z time is
// the same instant as the object's offset time.
TEST(TicketReader, ArrayFormsReadLikeObjects)
{
    const auto from_object = read_keno4min_ticket(front_end_ticket());
    const auto from_arrays = read_keno4min_ticket(json::parse(R"([
        "01JN5Z8V2Q3R4S5T6V7W8X9Y0Z", 48213, "000123", "2025-03-02T00:05:00Z",
        [[[1, 2, 80], 2000], {"money": 500.5, "nums": [7]}]
    ])"));

    EXPECT_EQ(from_arrays.id, from_object.id);
    EXPECT_EQ(from_arrays.round, from_object.round);
    EXPECT_EQ(from_arrays.cupon, from_object.cupon);
    EXPECT_EQ(from_arrays.created_at, from_object.created_at);
    ASSERT_EQ(from_arrays.bets.size(), 2u);
    EXPECT_EQ(from_arrays.bets[0].nums, from_object.bets[0].nums);
    EXPECT_EQ(from_arrays.bets[0].money, from_object.bets[0].money);
    EXPECT_EQ(from_arrays.bets[1].money, from_object.bets[1].money);
}

TEST(TicketReader, AcceptsWhatTheRulesLeaveOpen)
{
    struct Case {
        const char* what;
        json::json_pointer at;
        json value;
    };
    // Every value here passes because the reader checks JSON kinds and 32-bit ranges only. It does
    // not check the board, duplicates, an empty list or a stake's sign.
    const Case cases[] = {
        {"no bets", "/bets"_json_pointer, json::array()},
        {"a bet without numbers", "/bets"_json_pointer, json::parse(R"([{"nums": [], "money": 0}])")},
        {"numbers outside the board, repeated", "/bets/0/nums"_json_pointer, json::parse("[0, 81, 81, 4294967295]")},
        {"the largest round", "/round"_json_pointer, 4294967295u},
        {"round zero", "/round"_json_pointer, 0},
        {"an empty id and coupon", "/cupon"_json_pointer, ""},
        {"a negative stake", "/bets/0/money"_json_pointer, -1.5},
    };
    for (const auto& [what, at, value] : cases)
        EXPECT_EQ(ticket_error(with(front_end_ticket(), at, value)), "no error") << what;
}

TEST(TicketReader, StakeTakesEveryNumberForm)
{
    // Any spelling of a JSON number reads as the same double stake.
    for (const char* stake : {"2000", "2000.0", "2e3", "2E3", "2000.000"}) {
        const auto ticket
            = read_keno4min_ticket(with(front_end_ticket(), "/bets/0/money"_json_pointer, json::parse(stake)));
        EXPECT_EQ(ticket.bets[0].money, 2000.0) << stake;
    }
    const auto large
        = read_keno4min_ticket(with(front_end_ticket(), "/bets/0/money"_json_pointer, json::parse("9007199254740993")));
    // 9007199254740993 is 2^53 + 1, which no double holds. It is a tie between 2^53 and 2^53 + 2,
    // and rounding to even picks 2^53.
    EXPECT_EQ(large.bets[0].money, 9007199254740992.0) << "integers above 2^53 go to the nearest double";
}

TEST(TicketReader, ReportsTheFaultOfEachField)
{
    struct Case {
        const char* what;
        json ticket;
        const char* error;
    };
    // Kind faults read "invalid type" and quote the value, while range faults read "invalid
    // value". 7.0 and 7e0 are refused as a round even though they are whole: any number written
    // with a fraction or exponent counts as floating point, and is printed as 7.0.
    const auto ticket = front_end_ticket();
    const auto round = "/round"_json_pointer;
    // Among missing fields, the first in declaration order is named, so id comes before cupon.
    // Among wrong fields, the first met in the object's key order wins. nlohmann's default object
    // keeps its keys sorted, so bets is read before id. Key matching is case-sensitive, so
    // CreatedAt leaves createdAt missing.
    const Case cases[] = {
        {"round with a fraction", with(ticket, round, json::parse("7.0")),
            "invalid type: floating point `7.0`, expected an unsigned 32-bit integer"},
        {"round with an exponent", with(ticket, round, json::parse("7e0")),
            "invalid type: floating point `7.0`, expected an unsigned 32-bit integer"},
        {"negative round", with(ticket, round, -1), "invalid value: integer `-1`, expected an unsigned 32-bit integer"},
        {"round past 32 bits", with(ticket, round, 4294967296u),
            "invalid value: integer `4294967296`, expected an unsigned 32-bit integer"},
        {"round as text", with(ticket, round, "7"), "invalid type: string \"7\", expected an unsigned 32-bit integer"},
        {"a number in nums past 32 bits", with(ticket, "/bets/1/nums/0"_json_pointer, 4294967296u),
            "invalid value: integer `4294967296`, expected an unsigned 32-bit integer"},
        {"a number in nums with a fraction", with(ticket, "/bets/1/nums/0"_json_pointer, 7.5),
            "invalid type: floating point `7.5`, expected an unsigned 32-bit integer"},
        {"id as a number", with(ticket, "/id"_json_pointer, 12), "invalid type: integer `12`, expected a string"},
        {"cupon as null", with(ticket, "/cupon"_json_pointer, nullptr), "invalid type: null, expected a string"},
        {"stake as text", with(ticket, "/bets/0/money"_json_pointer, "2000"),
            "invalid type: string \"2000\", expected a number"},
        {"bets as an object", with(ticket, "/bets"_json_pointer, json::object()),
            "invalid type: object, expected an array"},
        {"a bet as a number", with(ticket, "/bets/1"_json_pointer, 3),
            "invalid type: integer `3`, expected struct Bet"},
        {"a one-element bet", with(ticket, "/bets/1"_json_pointer, json::parse("[[7]]")),
            "invalid length 1, expected struct Bet with 2 elements"},
        {"a three-element bet", with(ticket, "/bets/1"_json_pointer, json::parse("[[7], 500, 1]")),
            "invalid length 3, expected fewer elements in array"},
        {"an empty bet array", with(ticket, "/bets/1"_json_pointer, json::array()),
            "invalid length 0, expected struct Bet with 2 elements"},
        {"a bet without money", with(ticket, "/bets/1"_json_pointer, json::parse(R"({"nums": [7]})")),
            "missing field `money`"},
        {"createdAt as a number", with(ticket, "/createdAt"_json_pointer, 1740873900),
            "invalid type: integer `1740873900`, expected an RFC 3339 formatted date and time string"},
        {"createdAt without an offset", with(ticket, "/createdAt"_json_pointer, "2025-03-02T00:05:00"),
            "invalid RFC 3339 date and time: input is too short"},
        {"createdAt on 30 February", with(ticket, "/createdAt"_json_pointer, "2025-02-30T00:05:00Z"),
            "invalid RFC 3339 date and time: impossible date"},
        {"lacking id and cupon: the first in declaration order", without(ticket, {"cupon", "id"}),
            "missing field `id`"},
        {"bets and id both wrong: the first in key order",
            with(with(ticket, "/id"_json_pointer, 1), "/bets"_json_pointer, 5),
            "invalid type: integer `5`, expected an array"},
        {"CreatedAt is another key",
            with(without(ticket, {"createdAt"}), "/CreatedAt"_json_pointer, "2025-03-02T00:05:00Z"),
            "missing field `createdAt`"},
        {"a ticket as text", "01JN5Z8V2Q3R4S5T6V7W8X9Y0Z",
            "invalid type: string \"01JN5Z8V2Q3R4S5T6V7W8X9Y0Z\", expected struct Keno4MinTicket"},
        {"a ticket as null", nullptr, "invalid type: null, expected struct Keno4MinTicket"},
        {"a short ticket array", json::parse(R"(["a", 1, "c"])"),
            "invalid length 3, expected struct Keno4MinTicket with 5 elements"},
        {"a long ticket array", json::parse(R"(["a", 1, "c", "2025-03-02T00:05:00Z", [], null])"),
            "invalid length 6, expected fewer elements in array"},
        {"a bad element before the short end", json::parse(R"(["a", -4])"),
            "invalid value: integer `-4`, expected an unsigned 32-bit integer"},
    };
    // Array elements are read in order, so ["a", -4] fails on its second element before its
    // shortness is noticed. A short array names the struct and its field count, while a long one
    // is refused after the expected fields are read.
    for (const auto& [what, value, error] : cases)
        EXPECT_EQ(ticket_error(value), error) << what;
}

TEST(SettingsReader, ReadsTheFrontEndSettingsAndIgnoresItsExtraFields)
{
    // The integer 58 is read as the double 58.0, and the extra printer keys are skipped.
    const PdfSettings settings = read_pdf_settings(front_end_settings());

    EXPECT_EQ(settings.printer.width, 58.0);
    EXPECT_FALSE(settings.ticket.disable_logo);
    EXPECT_TRUE(settings.ticket.disable_tips_qr);
    EXPECT_TRUE(settings.ticket.show_info);
    EXPECT_EQ(settings.ticket.text_info, "Gracias por su compra");
}

TEST(SettingsReader, ArrayFormsReadLikeObjects)
{
    // The order is [[width], [disableLogo, disableTipsQr, showInfo, textInfo]]. The front end's
    // disabledShortVersion has no slot.
    const PdfSettings settings = read_pdf_settings(json::parse(R"([[80.5], [true, false, false, ""]])"));

    EXPECT_EQ(settings.printer.width, 80.5);
    EXPECT_TRUE(settings.ticket.disable_logo);
    EXPECT_FALSE(settings.ticket.disable_tips_qr);
    EXPECT_FALSE(settings.ticket.show_info);
    EXPECT_EQ(settings.ticket.text_info, "");
}

TEST(SettingsReader, ReportsTheFaultOfEachField)
{
    struct Case {
        const char* what;
        json settings;
        const char* error;
    };
    const auto settings = front_end_settings();
    // Booleans take only true and false, not 1 or text. textInfo must be present and be a string,
    // though an empty one would do. An empty object reports printer, the first declared field.
    const Case cases[] = {
        {"showInfo as a number", with(settings, "/ticket/showInfo"_json_pointer, 1),
            "invalid type: integer `1`, expected a boolean"},
        {"showInfo as text", with(settings, "/ticket/showInfo"_json_pointer, "true"),
            "invalid type: string \"true\", expected a boolean"},
        {"textInfo as null", with(settings, "/ticket/textInfo"_json_pointer, nullptr),
            "invalid type: null, expected a string"},
        {"textInfo missing",
            [&] {
                // The key is nested one level, which `without` cannot reach, so the lambda copies
                // the record and erases inside ticket.
                auto value = settings;
                value["ticket"].erase("textInfo");
                return value;
            }(),
            "missing field `textInfo`"},
        {"width as text", with(settings, "/printer/width"_json_pointer, "58"),
            "invalid type: string \"58\", expected a number"},
        {"printer as a number", with(settings, "/printer"_json_pointer, 58),
            "invalid type: integer `58`, expected struct PrinterSettings"},
        {"an empty printer array", with(settings, "/printer"_json_pointer, json::array()),
            "invalid length 0, expected struct PrinterSettings with 1 element"},
        {"a long printer array", with(settings, "/printer"_json_pointer, json::parse("[58, 80]")),
            "invalid length 2, expected fewer elements in array"},
        {"a short ticket array", with(settings, "/ticket"_json_pointer, json::parse("[true, true]")),
            "invalid length 2, expected struct TicketSettings with 4 elements"},
        {"ticket as a boolean", with(settings, "/ticket"_json_pointer, true),
            "invalid type: boolean `true`, expected struct TicketSettings"},
        {"no ticket", without(settings, {"ticket"}), "missing field `ticket`"},
        {"an empty object", json::object(), "missing field `printer`"},
        {"a one-element array", json::parse("[[58]]"), "invalid length 1, expected struct PdfSettings with 2 elements"},
        {"a number", 3.5, "invalid type: floating point `3.5`, expected struct PdfSettings"},
    };
    for (const auto& [what, value, error] : cases)
        EXPECT_EQ(settings_error(value), error) << what;
}

TEST(SettingsReader, WidthTakesEveryNumberForm)
{
    // Each expected width is nlohmann's own reading of the same text, so the check is that the
    // reader agrees with it for every form.
    for (const char* width : {"80", "80.0", "8e1", "-0"}) {
        const auto value = json::parse(width);
        const auto settings = read_pdf_settings(with(front_end_settings(), "/printer/width"_json_pointer, value));
        EXPECT_EQ(settings.printer.width, value.get<double>()) << width;
    }
}

} // namespace
