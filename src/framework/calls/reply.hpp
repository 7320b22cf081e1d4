#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace till::framework {

// The one-shot answer channel of a page-script call. Whoever holds it answers
// exactly once; resolve and reject are safe from any thread and the answer reaches
// the page from the main thread, at once when it is made there. A reply dropped
// without an answer rejects the call, so no page waits forever.
class Reply {
public:
    // `deliver` gets (ok, value) on the main thread; a rejection carries a JSON string.
    using Sink = std::function<void(bool ok, nlohmann::json value)>;

    explicit Reply(Sink deliver);
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&&) noexcept = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    void resolve(nlohmann::json value);
    void reject(std::string message);
    explicit operator bool() const { return static_cast<bool>(sink_); }

private:
    void send(bool ok, nlohmann::json value);

    Sink sink_;
};

} // namespace till::framework
