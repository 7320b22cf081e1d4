#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace till::framework {

// A version as Semantic Versioning 2.0.0 writes it, ordered by its precedence
// rules: build metadata is kept for display and takes no part in the order.
class SemanticVersion {
public:
    // Throws std::invalid_argument naming the text when it is not a semantic version.
    static SemanticVersion parse(std::string_view text);

    const std::string& text() const { return text_; }
    std::uint64_t major() const { return major_; }
    std::uint64_t minor() const { return minor_; }
    std::uint64_t patch() const { return patch_; }

    std::strong_ordering operator<=>(const SemanticVersion& other) const;
    bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }

private:
    std::string text_;
    std::uint64_t major_ = 0, minor_ = 0, patch_ = 0;
    std::vector<std::string> pre_release_;
};

} // namespace till::framework
