#pragma once

#include <stdexcept>
#include <string>

namespace till::backoffice_sim {

// A refused request: the HTTP status and the envelope's `code` are both `status`,
// and `what()` is the envelope's `message`.
struct ApiError : std::runtime_error {
    ApiError(int status_code, const std::string& message) : std::runtime_error(message), status(status_code) { }
    int status;
};

inline ApiError bad_request(const std::string& message) { return {400, message}; }
inline ApiError unauthorized(const std::string& message) { return {401, message}; }
inline ApiError forbidden(const std::string& message) { return {403, message}; }
inline ApiError not_found(const std::string& message) { return {404, message}; }
inline ApiError conflict(const std::string& message) { return {409, message}; }

} // namespace till::backoffice_sim
