#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace till::framework::updater {

// A version as Semantic Versioning 2.0.0 writes it, ordered by its precedence
// rules: build metadata is kept for display and takes no part in the order.
class SemanticVersion {
public:
    // Throws UpdaterError naming the text when it is not a semantic version.
    static SemanticVersion parse(std::string_view text);

    const std::string& text() const { return text_; }

    std::strong_ordering operator<=>(const SemanticVersion& other) const;
    bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }

private:
    std::string text_;
    std::uint64_t major_ = 0, minor_ = 0, patch_ = 0;
    std::vector<std::string> pre_release_;
};

} // namespace till::framework::updater
