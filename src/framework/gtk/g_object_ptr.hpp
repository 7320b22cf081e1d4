/*
 * Holds at most one GObject reference and gives it back exactly once. adopt() takes over a
 * reference the caller already owns, while ref() and copies add a reference of their own. Moves
 * transfer the reference and leave the source null, and reset() or destruction drops it.
 */
#pragma once

#include <memory>
#include <utility>

#include <glib-object.h>

namespace till::framework::gtk {

// Owns one reference to a GObject.
template <class T>
class g_object_ptr {
public:
    g_object_ptr() = default;
    // Takes over a reference the caller owns (a *_new() result, say).
    static g_object_ptr adopt(T* object) { return g_object_ptr(object); }
    // Adds a reference of its own.
    static g_object_ptr ref(T* object) { return g_object_ptr(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

    g_object_ptr(g_object_ptr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    g_object_ptr& operator=(g_object_ptr&& other) noexcept
    {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    g_object_ptr(const g_object_ptr& other) : object_(other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr) {}
    // Copies into a temporary and then moves that in, so self-assignment keeps its reference.
    g_object_ptr& operator=(const g_object_ptr& other) { return *this = g_object_ptr(other); }
    ~g_object_ptr() { reset(); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset()
    {
        // The pointer is nulled before the unref, so a second reset() does nothing.
        if (object_)
            g_object_unref(std::exchange(object_, nullptr));
    }

private:
    explicit g_object_ptr(T* object) : object_(object) {}
    T* object_ = nullptr;
};

} // namespace till::framework::gtk
