// The subtitle render events: each slot's callback sets its own event only,
// and making the events again closes the old ones and starts unsignalled.
#include "app/SubtitleEvents.h"

#include <gtest/gtest.h>

namespace {

bool IsSet(HANDLE event) { return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

class SubtitleEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(subtitles::CreateRenderEvents()); }
    void TearDown() override { subtitles::CloseRenderEvents(); }
};

TEST_F(SubtitleEventsTest, EachSlotsCallbackSetsThatSlotOnly) {
    for (int slot = 0; slot < subtitles::kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(subtitles::CreateRenderEvents());
        SplitterSubtitleCallback callback = subtitles::RenderCallbackOf(slot);
        ASSERT_NE(callback, nullptr);
        callback(1);
        for (int other = 0; other < subtitles::kSlotCount; ++other) {
            EXPECT_EQ(IsSet(subtitles::GetRenderEvent(other)), other == slot) << other;
        }
        // Manual reset: the event stays set until the drawing resets it.
        EXPECT_TRUE(IsSet(subtitles::GetRenderEvent(slot)));
    }
}

TEST_F(SubtitleEventsTest, EventsAreDistinctAndMadeAgainUnsignalled) {
    HANDLE first[subtitles::kSlotCount];
    for (int slot = 0; slot < subtitles::kSlotCount; ++slot) {
        first[slot] = subtitles::GetRenderEvent(slot);
        ASSERT_NE(first[slot], nullptr);
        for (int earlier = 0; earlier < slot; ++earlier) {
            EXPECT_NE(first[slot], first[earlier]);
        }
    }
    // A copy of slot 2's handle keeps its first event to tell the objects apart.
    HANDLE kept = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), first[2], ::GetCurrentProcess(), &kept, 0, FALSE,
                                  DUPLICATE_SAME_ACCESS));
    subtitles::RenderCallbackOf(2)(1);
    DWORD handlesBefore = 0;
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore));

    ASSERT_TRUE(subtitles::CreateRenderEvents());
    DWORD handlesAfter = 0;
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter));
    EXPECT_EQ(handlesAfter, handlesBefore);  // the old ones were closed
    EXPECT_FALSE(IsSet(subtitles::GetRenderEvent(2)));
    ::ResetEvent(kept);
    subtitles::RenderCallbackOf(2)(1);
    EXPECT_TRUE(IsSet(subtitles::GetRenderEvent(2)));
    EXPECT_FALSE(IsSet(kept));
    ::CloseHandle(kept);
}

TEST_F(SubtitleEventsTest, OutsideTheSlotsNothing) {
    for (int slot : {-1, subtitles::kSlotCount, 100}) {
        EXPECT_EQ(subtitles::RenderCallbackOf(slot), nullptr) << slot;
        EXPECT_EQ(subtitles::GetRenderEvent(slot), nullptr) << slot;
    }
}

TEST(SubtitleEvents, CallbackWithoutEventsDoesNothing) {
    subtitles::CloseRenderEvents();
    EXPECT_EQ(subtitles::RenderCallbackOf(0)(1), 0);
    EXPECT_EQ(subtitles::GetRenderEvent(0), nullptr);
}

}  // namespace
