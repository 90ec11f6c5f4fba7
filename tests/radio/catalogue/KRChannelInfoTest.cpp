/*
 * Tests the channel record's list of past timeline elements. The list is absent at first and
 * created on the first add. An entry equal in content to one already held is refused, even when it
 * is another object. Insertion order is kept, and readers get a copy that stays unchanged while
 * other threads keep adding.
 */
#include "radio/catalogue/KRChannelInfo.hpp"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Each call makes a new object, so two calls with equal arguments give distinct objects of equal
// content; the duplicate tests rely on this.
std::shared_ptr<KRTimelineItem> song(double start, const char* artist, const char* title) {
    auto item = std::make_shared<KRTimelineItem>();
    item->elementType = "Music";
    item->startTime = platform::Moment{start};
    item->artist = artist;
    item->title = title;
    return item;
}

TEST(KRChannelInfoTest, NewChannelHasAnEmptyTimelineAndNoPastElements) {
    KRChannelInfo channel;
    ASSERT_TRUE(channel.timeLine);
    EXPECT_TRUE(channel.timeLine->items.empty());
    EXPECT_FALSE(channel.pastElements().has_value());
}

TEST(KRChannelInfoTest, PastElementsSkipEqualEntriesAndKeepOrder) {
    KRChannelInfo channel;
    auto a = song(100, "A", "T");
    EXPECT_TRUE(channel.addPastElement(a));
    ASSERT_TRUE(channel.pastElements().has_value());
    EXPECT_FALSE(channel.addPastElement(a));
    EXPECT_FALSE(channel.addPastElement(song(100, "A", "T"))); // another object, equal content
    EXPECT_TRUE(channel.addPastElement(song(50, "B", "U")));
    const auto past = *channel.pastElements();
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0], a);
    EXPECT_EQ(past[1]->artist, "B");
}

TEST(KRChannelInfoTest, ReadersGetACopyWhileABackgroundQueueAdds) {
    KRChannelInfo channel;
    channel.addPastElement(song(1, "first", "x"));
    // Copied before the threads start, so it still holds one element after they finish.
    const auto before = *channel.pastElements();

    // Several threads add the same songs (each its own objects): the lock keeps one of each.
    std::vector<std::thread> threads;
    // Four threads add the same 50 start times, and only one of each survives, so the final count
    // is 1 + 50 = 51.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&channel] {
            for (int i = 0; i < 50; ++i)
                channel.addPastElement(song(1000 + i, "artist", "title"));
        });
    }
    // Reads run at the same time as the adds, and each must find the list present with at least
    // the first song.
    for (int i = 0; i < 50; ++i) {
        const auto snapshot = channel.pastElements();
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_GE(snapshot->size(), 1u);
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(channel.pastElements()->size(), 51u);
}

} // namespace
