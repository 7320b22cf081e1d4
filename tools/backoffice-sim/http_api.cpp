/*
 * Sets up the simulator's HTTP endpoints on an httplib server. Routes wraps each handler in serve,
 * which runs fault injection, checks the body encoding, calls the handler and turns its Answer or
 * exception into a JSON envelope. Operator endpoints also pass through signed_in, which resolves
 * the bearer token to a User before the handler runs. Each install function registers one group of
 * paths and forwards parsed query, path and body values to BackOffice or AccessControl. httplib's
 * own error answers get the same envelope through the error handler.
 */
#include "http_api.hpp"

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "api_error.hpp"
#include "envelope.hpp"
#include "record_json.hpp"
#include "request_reading.hpp"

namespace till::backoffice_sim {

namespace {

// The one client the service knows: the till signs in under this name.
constexpr std::string_view till_client = "Orvane";
// Default and cap handed to read_limit for the ticket list.
constexpr std::size_t ticket_page_size = 15;
constexpr std::size_t max_page_size = 100;
// Default and cap handed to read_limit for the recent games list.
constexpr std::size_t games_shown = 6;
constexpr std::size_t max_games = 100;
// Compressed or not, no request of the till comes near this.
constexpr std::size_t max_body_bytes = 64 * 1024;

// A handler's result. status is both the HTTP status and the envelope code unless a fault replaces
// the code.
struct Answer {
    nlohmann::json data;
    std::string message = "OK";
    int status = 200;
};

using Handler = std::function<Answer(const httplib::Request&)>;
using OperatorHandler = std::function<Answer(const httplib::Request&, const User&)>;

// Tells an absent parameter (nullopt) from one present but empty.
std::optional<std::string> query_value(const httplib::Request& request, const char* key)
{
    if (!request.has_param(key)) {
        return std::nullopt;
    }
    return request.get_param_value(key);
}

// Index 1 is the first capture group of the route pattern.
std::string path_value(const httplib::Request& request, std::size_t index) { return request.matches[index].str(); }

// httplib decodes these itself; a body in any other encoding would reach the
// handlers undecoded.
void check_content_encoding(const httplib::Request& request)
{
    // A request with no Content-Encoding header gives "", which is accepted.
    const std::string encoding = request.get_header_value("Content-Encoding");
    for (const char* readable : {"", "identity", "gzip", "deflate", "br"}) {
        if (encoding == readable) {
            return;
        }
    }
    throw ApiError(415, "Codificación del cuerpo no admitida");
}

// Registers endpoints wrapped as serve(signed_in(handler)), so token failures become envelopes too
// and faults act even before authentication. The lambdas capture the referenced objects, not
// Routes, so Routes can be a local that ends before the server runs.
class Routes {
public:
    Routes(httplib::Server& server, AccessControl& access, const FaultInjection& faults)
        : server_(server),
          access_(access),
          faults_(faults)
    {
    }

    // The only overload with no sign-in, used for sign-in itself; a lambda's parameter count picks
    // between the two post overloads.
    void post(const char* pattern, Handler handler) { server_.Post(pattern, serve(std::move(handler))); }
    void get(const char* pattern, OperatorHandler handler)
    {
        server_.Get(pattern, serve(signed_in(std::move(handler))));
    }
    void post(const char* pattern, OperatorHandler handler)
    {
        server_.Post(pattern, serve(signed_in(std::move(handler))));
    }
    void put(const char* pattern, OperatorHandler handler)
    {
        server_.Put(pattern, serve(signed_in(std::move(handler))));
    }

private:
    Handler signed_in(OperatorHandler handler) const
    {
        return [&access = access_, handler = std::move(handler)](const httplib::Request& request) {
            // operator_of throws ApiError for a missing, unknown or inactive token, so the handler
            // only ever runs with an active operator.
            return handler(request, access.operator_of(request.get_header_value("Authorization")));
        };
    }

    // Every endpoint answers through here: faults first, then the handler, and any
    // failure becomes an envelope with its message; nothing escapes to the server.
    httplib::Server::Handler serve(Handler handler) const
    {
        return [&faults = faults_, handler = std::move(handler)](
                   const httplib::Request& request, httplib::Response& response) {
            // answer_instead may sleep for the set delay before either answering or letting the
            // handler run.
            if (faults.answer_instead(request.path, response)) {
                return;
            }
            try {
                check_content_encoding(request);
                const Answer answer = handler(request);
                // A fault can change only the envelope's code and message; the HTTP status stays
                // the handler's.
                const auto head = faults.success_head(request.path, {answer.status, answer.message});
                send_envelope(response, answer.status, head.code, head.message, answer.data);
            } catch (const ApiError& error) {
                // The message returned is the ApiError's own Spanish text.
                send_envelope(response, error.status, error.status, error.what(), nullptr);
            } catch (const std::exception&) {
                // Any other std::exception is reported only as a generic 500, without its text.
                send_envelope(response, 500, 500, "Error interno del servidor", nullptr);
            }
        };
    }

    httplib::Server& server_;
    AccessControl& access_;
    const FaultInjection& faults_;
};

// Answers that httplib makes by itself (unknown path, unreadable or oversized body)
// get an envelope too, so that the till always finds a message.
void answer_errors_with_envelope(httplib::Server& server)
{
    // Runs for answers of status 400 and up.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A body that is already set, such as an envelope written by serve or a plain-text fault
        // answer, is left as it is.
        if (!response.body.empty()) {
            return;
        }
        // The fallback message for statuses with no case of their own.
        std::string_view message = "Solicitud inválida";
        switch (response.status) {
        case 400:
            message = "No se pudo leer el cuerpo de la solicitud";
            break;
        case 404:
            message = "Ruta no encontrada";
            break;
        case 413:
            message = "El cuerpo de la solicitud es demasiado grande";
            break;
        case 415:
            message = "Codificación del cuerpo no admitida";
            break;
        default:
            break;
        }
        send_envelope(response, response.status, response.status, message, nullptr);
    });
}

void install_auth(Routes& routes, AccessControl& access)
{
    // Takes no token. The client name is checked before the credentials, so a wrong client gets
    // 400 even with valid credentials.
    routes.post(R"(/v1/auth/signin)", [&access](const httplib::Request& request) {
        const nlohmann::json body = read_json_object(request.body);
        if (read_text(body, "client") != till_client) {
            throw bad_request("Cliente no reconocido");
        }
        const SignInResult result = access.sign_in(read_text(body, "username"), read_text(body, "password"));
        return Answer{{{"user", result.user}, {"access_token", result.access_token}}, "Sesión iniciada"};
    });
    // Echoes the User that the bearer token resolved to.
    routes.get(R"(/v1/auth/me)", [](const httplib::Request&, const User& user) { return Answer{user}; });
}

void install_takings(Routes& routes, BackOffice& office)
{
    // The parameter names are passed on so that read_period can name them in its errors.
    const auto period_of = [](const httplib::Request& request) {
        return read_period(query_value(request, "startDate"), query_value(request, "endDate"), "startDate", "endDate");
    };
    routes.get(
        R"(/v1/core/orvanes/get_profit)", [&office, period_of](const httplib::Request& request, const User& user) {
            return Answer{office.profit(user, period_of(request))};
        });
    routes.get(R"(/v1/core/orvanes/reports/performance)",
        [&office, period_of](const httplib::Request& request, const User& user) {
            return Answer{office.report(user, period_of(request))};
        });
}

void install_games(Routes& routes, BackOffice& office)
{
    // The fixed paths active and latest are registered before the games/{id} pattern. httplib
    // tries routes in registration order, so neither word is taken as a game id.
    routes.get(R"(/v1/keno4min/games/active)",
        [&office](const httplib::Request&, const User&) { return Answer{office.active_game()}; });
    routes.get(R"(/v1/keno4min/games/latest)",
        [&office](const httplib::Request&, const User&) { return Answer{office.latest_game()}; });
    routes.get(R"(/v1/keno4min/games/([^/]+))", [&office](const httplib::Request& request, const User&) {
        return Answer{office.game(path_value(request, 1))};
    });
    // The pattern must match the whole path, so this route does not catch /games/{id}.
    routes.get(R"(/v1/keno4min/games)", [&office](const httplib::Request& request, const User&) {
        return Answer{office.recent_games(read_limit(query_value(request, "limit"), games_shown, max_games))};
    });
}

void install_tickets(Routes& routes, BackOffice& office, const FaultInjection& faults)
{
    routes.get(R"(/v1/keno4min/tickets/([^/]+))", [&office](const httplib::Request& request, const User& user) {
        return Answer{office.ticket(user, path_value(request, 1))};
    });
    routes.get(R"(/v1/keno4min/tickets)", [&office](const httplib::Request& request, const User& user) {
        const Period period
            = read_period(query_value(request, "startedAt"), query_value(request, "endedAt"), "startedAt", "endedAt");
        const std::size_t limit = read_limit(query_value(request, "limit"), ticket_page_size, max_page_size);
        // A missing cursor is passed as empty text.
        return Answer{office.tickets(user, period, limit, query_value(request, "cursor").value_or(""))};
    });
    // Pay, cancel and repeat take the till's {}; a body that is no JSON object is refused.
    routes.put(R"(/v1/keno4min/tickets/pay/([^/]+))", [&office](const httplib::Request& request, const User& user) {
        // The parsed body is discarded; the call only refuses a body that is not a JSON object.
        read_json_object(request.body);
        return Answer{office.pay(user, path_value(request, 1)), "Ticket pagado correctamente"};
    });
    routes.post(R"(/v1/keno4min/tickets/pay_all)", [&office](const httplib::Request& request, const User& user) {
        const nlohmann::json body = read_json_object(request.body);
        // A key that is missing or not a string counts as absent, so read_period treats it the
        // same as a missing date.
        const auto text_of = [&body](const char* key) -> std::optional<std::string> {
            const auto found = body.find(key);
            return found != body.end() && found->is_string() ? std::optional{found->get<std::string>()} : std::nullopt;
        };
        const Period period = read_period(text_of("startDate"), text_of("endDate"), "startDate", "endDate");
        return Answer{office.pay_all(user, period), "Tickets pagados correctamente"};
    });
    routes.put(R"(/v1/keno4min/tickets/cancel/([^/]+))", [&office](const httplib::Request& request, const User& user) {
        read_json_object(request.body);
        return Answer{office.cancel(user, path_value(request, 1)), "Ticket cancelado correctamente"};
    });
    // The first capture is the ticket to copy and the second is the new ticket's ULID.
    routes.put(R"(/v1/keno4min/tickets/([^/]+)/repeat/([^/]+))",
        [&office, &faults](const httplib::Request& request, const User& user) {
            read_json_object(request.body);
            const Sale sale = office.repeat(user, path_value(request, 1), path_value(request, 2));
            // Unlike a sale, the repeat answer also carries the bets.
            return Answer{
                faults.sale_data(request.path, {{"round", sale.round}, {"cupon", sale.cupon}, {"bets", sale.bets}}),
                "Ticket repetido correctamente", 201};
        });
    routes.put(
        R"(/v1/keno4min/tickets/([^/]+))", [&office, &faults](const httplib::Request& request, const User& user) {
            // The bets are read and checked before the sale, so a malformed body creates no
            // ticket.
            std::vector<Bet> bets = read_bets(read_json_object(request.body));
            const Sale sale = office.sell(user, path_value(request, 1), std::move(bets));
            return Answer{faults.sale_data(request.path, {{"cupon", sale.cupon}, {"round", sale.round}}),
                "Ticket creado correctamente", 201};
        });
}

void install_jackpots(Routes& routes, BackOffice& office)
{
    // The club id comes from the path; BackOffice checks that it is the operator's own club.
    routes.get(R"(/v1/keno4min/clubs/([^/]+)/jackpot)", [&office](const httplib::Request& request, const User& user) {
        return Answer{office.jackpot(user, path_value(request, 1))};
    });
    routes.get(R"(/v1/keno4min/clubs/([^/]+)/get_jackpot_by_game_id/([^/]+))",
        [&office](const httplib::Request& request, const User& user) {
            return Answer{office.game_jackpot(user, path_value(request, 1), path_value(request, 2))};
        });
}

} // namespace

// office, access and faults are held by reference inside the handlers, so they must outlive the
// server. The body limit and the error handler are set before the routes.
void install_http_api(httplib::Server& server, BackOffice& office, AccessControl& access, const FaultInjection& faults)
{
    server.set_payload_max_length(max_body_bytes);
    answer_errors_with_envelope(server);
    Routes routes(server, access, faults);
    install_auth(routes, access);
    install_takings(routes, office);
    install_games(routes, office);
    install_tickets(routes, office, faults);
    install_jackpots(routes, office);
}

} // namespace till::backoffice_sim
