#include "sim_client.hpp"

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include <cstdio>
#include <date/date.h>
#include <zlib.h>

namespace till::backoffice_sim::testing {

// Looks up the demonstration password of a known user. An unknown name throws std::out_of_range
// from at.
std::string password_of(const std::string& username)
{
    static const std::map<std::string, std::string> passwords{{"laura", "Keno-Laura-24"}, {"andres", "Keno-Andres-24"},
        {"camila", "Keno-Camila-24"}, {"pedro", "Keno-Pedro-24"}};
    return passwords.at(username);
}

// Requests go to the loopback address. One with no answer within 20 s ends as a failed result, and
// send throws on that.
SimClient::SimClient(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(std::chrono::seconds{20}); }

// Adds no Authorization header until a token is stored and no Content-Encoding for an empty
// encoding. A GET never carries the body, and any method other than GET and PUT goes out as POST.
Reply SimClient::send(
    const std::string& method, const std::string& path, const std::string& body, const std::string& encoding)
{
    httplib::Headers headers;
    if (!token_.empty()) {
        headers.emplace("Authorization", "Bearer " + token_);
    }
    if (!encoding.empty()) {
        headers.emplace("Content-Encoding", encoding);
    }
    const std::string target = "/v1/" + path;
    httplib::Result result = method == "GET" ? http_.Get(target, headers)
        : method == "PUT"                    ? http_.Put(target, headers, body, "application/json")
                                             : http_.Post(target, headers, body, "application/json");
    // Getting no HTTP answer at all throws, unlike an error status, which is returned for the test
    // to check.
    if (!result) {
        throw std::runtime_error("no answer to " + method + " " + target + ": " + httplib::to_string(result.error()));
    }
    Reply reply;
    reply.status = result->status;
    reply.content_type = result->get_header_value("Content-Type");
    reply.text = result->body;
    // Parsing without exceptions leaves body discarded on non-JSON text, while the raw text stays
    // in text for failure messages.
    reply.body = nlohmann::json::parse(reply.text, nullptr, false);
    return reply;
}

Reply SimClient::get(const std::string& path) { return send("GET", path, "", ""); }
Reply SimClient::put(const std::string& path, const nlohmann::json& body)
{
    // put and post always gzip the dumped JSON and label it so.
    return send("PUT", path, gzip(body.dump()), "gzip");
}
Reply SimClient::post(const std::string& path, const nlohmann::json& body)
{
    return send("POST", path, gzip(body.dump()), "gzip");
}

Reply SimClient::send_raw(
    const std::string& method, const std::string& path, const std::string& body, const std::string& content_encoding)
{
    return send(method, path, body, content_encoding);
}

Reply SimClient::sign_in(const std::string& username, const std::string& password)
{
    return post("auth/signin", {{"username", username}, {"password", password}, {"client", "Orvane"}});
}

void SimClient::sign_in_as(const std::string& username)
{
    const Reply reply = sign_in(username, password_of(username));
    if (reply.status != 200) {
        throw std::runtime_error("sign-in of " + username + " refused: " + reply.text);
    }
    // Later requests carry this token until another sign-in or use_token replaces it.
    token_ = reply.data().at("access_token").get<std::string>();
}

nlohmann::json line(std::vector<int> nums, long long money) { return {{"nums", nums}, {"money", money}}; }

Lines every_number_at(long long money)
{
    Lines lines;
    // Eighty one-number lines: a draw of 20 distinct balls from 1 to 80 hits exactly 20 of them.
    for (int number = 1; number <= 80; ++number) {
        lines.push_back(line({number}, money));
    }
    return lines;
}

std::string gzip(const std::string& text)
{
    z_stream stream{};
    // 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of a zlib wrapper, which a
    // gzip Content-Encoding needs.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound sizes the buffer for the whole output, so one deflate call with Z_FINISH must
    // reach Z_STREAM_END. Any other outcome throws after the stream is freed.
    std::string compressed(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    const int outcome = deflate(&stream, Z_FINISH);
    // Helpers that let the simulator tests speak to it as the till does. SimClient puts every path
    // under /v1/ and sends put and post bodies as gzip-compressed JSON with the bearer token of
    // its last sign-in. Each answer comes back as a Reply that keeps the status, the raw text and
    // a leniently parsed JSON body. Until sign_in_as or use_token stores a token, requests go out
    // with no Authorization header. The free functions build bet lines and gzip bodies, make
    // ULID-shaped ticket ids, convert instants to and from the simulator's text form, and poll the
    // round clock until bets open or a round is drawn.
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    if (outcome != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return compressed;
}

std::string new_ticket_id()
{
    // Time in the first ten characters, a counter in the rest: unique within a run.
    static std::atomic<unsigned> counter{0};
    // Crockford base-32 alphabet, without I, L, O and U, as ULIDs use it.
    static constexpr char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // A fixed 10-character prefix plus a 16-character tail gives the 26 characters of a ULID.
    std::string id = "01J0000000";
    unsigned long long value = counter++;
    std::string tail(16, '0');
    // Writes the counter in base 32 from the right and leaves the other positions as '0'. For
    // example, 33 = 1×32 + 1 ends the tail in "11", and 0 leaves sixteen zeros.
    for (auto position = tail.rbegin(); position != tail.rend() && value > 0; ++position, value /= 32) {
        *position = alphabet[value % 32];
    }
    return id + tail;
}

std::string iso(std::chrono::system_clock::time_point instant)
{
    // %T on a millisecond time point prints seconds with three decimals, which gives the
    // 24-character form that parse_instant reads.
    return date::format("%FT%TZ", std::chrono::time_point_cast<std::chrono::milliseconds>(instant));
}

std::chrono::system_clock::time_point parse_instant(const std::string& text)
{
    // The simulator writes one form only: "YYYY-MM-DDTHH:MM:SS.mmmZ".
    int year = 0;
    unsigned month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, millis = 0;
    char zone = 0;
    // sscanf accepts shorter fields, such as a one-digit month, and ignores text after the Z. The
    // exact 24-character check rejects both, and the zone letter must be Z.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%3u%c", &year, &month, &day, &hours, &minutes, &seconds,
            &millis, &zone)
            != 8
        || zone != 'Z' || text.size() != 24) {
        throw std::runtime_error("not an ISO date-time: " + text);
    }
    // Converts the civil date to days since the epoch and adds the time of day as durations, all
    // in UTC.
    const date::sys_days days{date::year{year} / date::month{month} / date::day{day}};
    return days + std::chrono::hours{hours} + std::chrono::minutes{minutes} + std::chrono::seconds{seconds}
    + std::chrono::milliseconds{millis};
}

nlohmann::json wait_for_betting(SimClient& client, std::chrono::milliseconds margin)
{
    // Polls every 20 ms for up to 30 s, then throws.
    const auto give_up = std::chrono::system_clock::now() + std::chrono::seconds{30};
    while (std::chrono::system_clock::now() < give_up) {
        const Reply active = client.get("keno4min/games/active");
        const auto closes = parse_instant(active.data().at("betsCloseAt").get<std::string>());
        const auto starts = parse_instant(active.data().at("startAt").get<std::string>());
        const auto moment = std::chrono::system_clock::now();
        // The round must have started and still take bets for at least margin. With a 1000 ms
        // margin and 800 ms left before the close, the wait goes on into the next round.
        if (moment >= starts && closes - moment >= margin) {
            return active.data();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
    }
    throw std::runtime_error("no round took bets within 30 s");
}

nlohmann::json wait_for_draw(SimClient& client, unsigned round)
{
    const auto give_up = std::chrono::system_clock::now() + std::chrono::seconds{30};
    while (std::chrono::system_clock::now() < give_up) {
        const Reply latest = client.get("keno4min/games/latest");
        // Any latest round number at or past round counts, so the round returned can be a later
        // one.
        if (latest.data().at("round").get<unsigned>() >= round) {
            return latest.data();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
    }
    throw std::runtime_error("round " + std::to_string(round) + " was not drawn within 30 s");
}

std::string period_query(const char* start_key, const char* end_key, std::chrono::system_clock::time_point start,
    std::chrono::system_clock::time_point end)
{
    // Joins the two instants, each in iso form, as key=value pairs separated by "&".
    return std::string{start_key} + "=" + iso(start) + "&" + end_key + "=" + iso(end);
}

std::string whole_day_query(const char* start_key, const char* end_key)
{
    const auto moment = std::chrono::system_clock::now();
    // The window reaches 12 hours back and 12 hours ahead of now.
    return period_query(start_key, end_key, moment - std::chrono::hours{12}, moment + std::chrono::hours{12});
}

} // namespace till::backoffice_sim::testing
