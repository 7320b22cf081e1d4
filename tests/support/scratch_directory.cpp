/*
 * Creates a unique directory from a till-test-XXXXXX pattern under the temporary folder and
 * removes it recursively on destruction.
 */
#include "support/scratch_directory.hpp"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace till::testing {

ScratchDirectory::ScratchDirectory()
{
    auto pattern = (std::filesystem::temp_directory_path() / "till-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the created path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(
            "cannot create a scratch folder under " + std::filesystem::temp_directory_path().string());
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace till::testing
