/*
 * Makes a uniquely named folder under the system temporary directory with mkdtemp, and removes it
 * with all its contents on destruction.
 */
#include "support/scratch_directory.hpp"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace till::updater_test {

ScratchDirectory::ScratchDirectory()
{
    auto pattern = (std::filesystem::temp_directory_path() / "updater-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the string then holds the created path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch directory");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // Errors are ignored so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace till::updater_test
