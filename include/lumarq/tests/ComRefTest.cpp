// The smart reference's bookkeeping on an object that counts its references.
#include "lumarq/ComRef.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Its count only moves and never deletes the object, so instances can sit on the test's stack and
// be read after their last Release.
class Counted : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            // A pointer handed out by a successful query carries a reference that the receiver
            // must release, as COM requires.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++count; }
    STDMETHODIMP_(ULONG) Release() override { return --count; }
    ULONG count = 1;  // the test's own reference
};

TEST(ComRefTest, CopiesHoldReferencesOfTheirOwnAndMovesHandTheirsOver) {
    Counted object;
    {
        ComRef<Counted> first(&object);
        EXPECT_EQ(2u, object.count);
        ComRef<Counted> copy(first);
        EXPECT_EQ(3u, object.count);
        ComRef<Counted> assigned;
        assigned = copy;
        EXPECT_EQ(4u, object.count);
        // Self-assignment must neither leak a reference nor lose the one held.
        assigned = assigned;
        EXPECT_EQ(4u, object.count);

        // A move changes the owner, not the count: the test, copy, assigned and moved make 4, and
        // first is left empty.
        ComRef<Counted> moved(std::move(first));
        EXPECT_EQ(4u, object.count);
        EXPECT_FALSE(first);
        ComRef<Counted> moveAssigned;
        moveAssigned = std::move(copy);
        EXPECT_EQ(4u, object.count);
        EXPECT_FALSE(copy);
        moveAssigned = std::move(moveAssigned);
        EXPECT_EQ(4u, object.count);
        EXPECT_EQ(&object, moveAssigned.get());
    }
    // Three references still held the object at the end of the scope; the emptied first and copy
    // must release nothing, so 4 falls to 1.
    EXPECT_EQ(1u, object.count);
}

TEST(ComRefTest, AssigningARawPointerTakesAReferenceAndDropsTheOldOne) {
    Counted first, second;
    ComRef<Counted> ref;
    ref = &first;
    EXPECT_EQ(2u, first.count);
    ref = &second;
    EXPECT_EQ(1u, first.count);
    EXPECT_EQ(2u, second.count);
    // Assigning the pointer already held has to balance out at 2.
    ref = ref.get();
    EXPECT_EQ(2u, second.count);
    ref = nullptr;
    EXPECT_EQ(1u, second.count);
    EXPECT_FALSE(ref);
}

TEST(ComRefTest, AttachTakesOverAndDetachHandsBack) {
    Counted object;
    ComRef<Counted> ref;
    // Attach adds no reference of its own, so this one is taken for it to own.
    object.AddRef();
    ref.Attach(&object);
    EXPECT_EQ(2u, object.count);
    Counted* handed = ref.Detach();
    EXPECT_EQ(&object, handed);
    EXPECT_FALSE(ref);
    EXPECT_EQ(2u, object.count);
    // After Detach the reference belongs to the caller, who gives it back here.
    handed->Release();
}

TEST(ComRefTest, OutParametersDropWhatWasHeld) {
    Counted first, second;
    ComRef<IUnknown> ref(&first);
    // putVoid releases first before the query writes over the pointer; otherwise that reference
    // would leak.
    EXPECT_EQ(S_OK, second.QueryInterface(IID_IUnknown, ref.putVoid()));
    EXPECT_EQ(1u, first.count);
    EXPECT_EQ(2u, second.count);
    ref.Reset();
    EXPECT_EQ(1u, second.count);
}

TEST(ComRefTest, AsAndQueryIntoLeaveTheReferenceEmptyWhenTheInterfaceIsMissing) {
    Counted object;
    ComRef<Counted> ref(&object);
    ComRef<IUnknown> unknown = ref.As<IUnknown>(IID_IUnknown);
    EXPECT_EQ(3u, object.count);
    EXPECT_FALSE(ref.As<IClassFactory>(IID_IClassFactory));

    ComRef<IClassFactory> factory;
    EXPECT_EQ(E_NOINTERFACE, QueryInto(&object, IID_IClassFactory, factory));
    EXPECT_FALSE(factory);
    // A null source yields E_POINTER and also empties the target, which brings the count from 3
    // back to 2.
    EXPECT_EQ(E_POINTER, QueryInto(nullptr, IID_IUnknown, unknown));
    EXPECT_FALSE(unknown);
    EXPECT_EQ(2u, object.count);
}

}  // namespace
