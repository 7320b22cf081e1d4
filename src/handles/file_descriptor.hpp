#pragma once

#include <unistd.h>

#include "handles/unique_handle.hpp"

namespace till::handles {

// An open file descriptor, closed when its owner goes; -1 is none.
class FileDescriptor : public UniqueHandle<int, &::close, -1> {
public:
    using UniqueHandle::UniqueHandle;

    // Closes now, for the callers that must see a late write error: 0, or -1 with
    // errno set, as ::close. Closing no descriptor succeeds.
    int close() noexcept { return *this ? ::close(release()) : 0; }
};

} // namespace till::handles
