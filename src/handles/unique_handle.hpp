#pragma once

#include <type_traits>
#include <utility>

namespace till::handles {

// Owns one handle of a C library: release_handle is called once on it when the
// owner goes or takes another, unless it is the invalid value or was handed out by
// release(). Movable, not copyable.
template <class Handle, auto release_handle, Handle invalid = Handle{}> class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    // Takes over a handle the caller owns (a *_new() or *_init() result, say).
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) { }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) { }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != invalid; }
    Handle operator->() const noexcept requires std::is_pointer_v<Handle> { return handle_; }

    // Hands the handle out: the caller releases it from now on.
    [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, invalid); }
    void reset(Handle handle = invalid) noexcept
    {
        if (const Handle old = std::exchange(handle_, handle); old != invalid)
            release_handle(old);
    }
    // Where a C call writes a new handle through a pointer (GLib's GError** say):
    // what was held is released first.
    Handle* out() noexcept
    {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = invalid;
};

} // namespace till::handles
