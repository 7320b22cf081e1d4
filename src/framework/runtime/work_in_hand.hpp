#pragma once

#include <chrono>

namespace till::framework {

// Work that an ending process lets finish first: an exchange with the back
// office, a print job. Safe from any thread.
class WorkInHand {
public:
    class Hold; // movable RAII token; the work counts until it is destroyed
    [[nodiscard]] static Hold hold();
    // Waits until no hold is left or `bound` has passed; true when none is left.
    static bool wait_until_idle(std::chrono::milliseconds bound);
};

class WorkInHand::Hold {
public:
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

private:
    friend class WorkInHand;
    Hold() = default;
    void release() noexcept;

    bool counted_ = true;
};

} // namespace till::framework
