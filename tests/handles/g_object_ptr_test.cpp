/*
 * Checks GObjectPtr's reference counting on plain GObjects. A weak reference counts each object's
 * finalisation, so a test sees exactly when the last reference went. adopt takes over a reference
 * the caller already holds, while ref adds one of its own. Copies, moves, resets and assignments
 * must then add and drop references in pairs.
 */
#include <gtest/gtest.h>

#include <utility>

#include "handles/g_object_ptr.hpp"

namespace till::handles {
namespace {

// A plain GObject that counts its finalisation.
class WatchedObject {
public:
    WatchedObject() : object_(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)))
    {
        // The callback runs at finalisation and adds one to finalised_, reached through the data
        // pointer. A WatchedObject therefore has to stay where it was built.
        g_object_weak_ref(
            object_, [](gpointer finalised, GObject*) { ++*static_cast<int*>(finalised); }, &finalised_);
    }
    // The reference g_object_new gave, for an owner to take over.
    GObject* reference() const { return object_; }
    int finalised() const { return finalised_; }

private:
    GObject* object_;
    int finalised_ = 0;
};

TEST(GObjectPtrTest, AdoptedReferenceIsDroppedByTheLastOwner)
{
    WatchedObject watched;
    {
        auto owner = GObjectPtr<GObject>::adopt(watched.reference());
        const GObjectPtr<GObject> copy(owner);
        auto moved = std::move(owner);
        EXPECT_FALSE(owner);
        moved.reset();
        EXPECT_EQ(watched.finalised(), 0);
    }
    // The copy held the last reference, so finalisation waits for the scope's end, after the moved
    // owner was reset.
    EXPECT_EQ(watched.finalised(), 1);
}

TEST(GObjectPtrTest, RefKeepsTheCallersReference)
{
    WatchedObject watched;
    {
        const auto shared = GObjectPtr<GObject>::ref(watched.reference());
    }
    EXPECT_EQ(watched.finalised(), 0);
    // The scoped ref dropped only its own reference. This unref of the one g_object_new gave is
    // what finalises the object.
    g_object_unref(watched.reference());
    EXPECT_EQ(watched.finalised(), 1);
}

TEST(GObjectPtrTest, AssignmentDropsTheReferenceHeldBefore)
{
    WatchedObject first;
    WatchedObject second;
    auto owner = GObjectPtr<GObject>::adopt(first.reference());
    const auto other = GObjectPtr<GObject>::adopt(second.reference());
    owner = other;
    EXPECT_EQ(first.finalised(), 1);
    auto& same = owner;
    // A self move-assignment must keep the reference: dropping it here would finalise second while
    // owner still points at it.
    owner = std::move(same);
    EXPECT_EQ(owner.get(), second.reference());
    EXPECT_EQ(second.finalised(), 0);
}

} // namespace
} // namespace till::handles
