#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "handles/curl_handles.hpp"

namespace till::framework::plugins::http {

// An absolute address as libcurl reads it. The scope is checked on this very
// object and the transfer is handed the same handle, so what was checked is what
// gets connected to.
class ParsedUrl {
public:
    // Throws HttpError naming the address when libcurl cannot read it.
    static ParsedUrl parse(std::string_view address);

    ParsedUrl(const ParsedUrl& other);
    ParsedUrl& operator=(const ParsedUrl& other);
    ParsedUrl(ParsedUrl&&) noexcept = default;
    ParsedUrl& operator=(ParsedUrl&&) noexcept = default;
    ~ParsedUrl() = default;

    // A redirect's Location resolved against this address.
    ParsedUrl resolve(std::string_view reference) const;

    std::string scheme() const;   // lower case
    std::string host() const;     // lower case, IPv6 in brackets
    unsigned port() const;        // as written, else the scheme's default
    bool on_default_port() const; // no port written, or the scheme's own
    std::string path() const;
    std::string text() const; // the whole address, as libcurl writes it

    CURLU* handle() { return handle_.get(); }

private:
    explicit ParsedUrl(handles::CurlUrlHandle handle) : handle_(std::move(handle)) { }
    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const;

    handles::CurlUrlHandle handle_;
};

} // namespace till::framework::plugins::http
