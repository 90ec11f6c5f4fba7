#include "radio/images/UIImageViewCached.hpp"

#include "ImageLoadFixture.hpp"

namespace {

class UIImageViewCachedTest : public ImageLoadFixture {};

TEST_F(UIImageViewCachedTest, ShowsTheImageOfTheLastAddressOnly) {
    const std::string slow = serve("/slow.png", 10, 0.3);
    const std::string fast = serve("/fast.png", 20);
    auto view = ui::make<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    UIImageViewCached::setImageWithUrl(view, slow);
    UIImageViewCached::setImageWithUrl(view, fast);
    ASSERT_TRUE(waitFor([&] { return view->image() != nullptr; }));
    settle(500); // the first answer, had it not been dropped, would be in by now
    EXPECT_EQ(view->image()->pixelWidth(), 20);
    EXPECT_EQ(UIImageViewCached::pendingUrl(*view), "");
}

TEST_F(UIImageViewCachedTest, AViewThatIsGoneOrGivenNoAddressGetsNothing) {
    const std::string url = serve("/a.png", 12, 0.2);
    auto dropped = ui::make<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    UIImageViewCached::setImageWithUrl(dropped, url);
    dropped.reset();
    auto cleared = ui::make<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    UIImageViewCached::setImageWithUrl(cleared, url);
    UIImageViewCached::setImageWithUrl(cleared, "");
    auto missing = ui::make<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    UIImageViewCached::setImageWithUrl(missing, server.url("/none.png"));
    settle(600);
    EXPECT_FALSE(cleared->image());
    EXPECT_FALSE(missing->image());
    EXPECT_EQ(UIImageViewCached::pendingUrl(*missing), "");
}

} // namespace
