/*
 * Exercises UIImageViewCached against a served-image fixture: each test serves PNGs of a pixel
 * width it chooses, puts image views into a window so they count as shown, and calls
 * setImageWithUrl. It then runs the loop with waitFor or settle before checking the view's image
 * width, the server's hit count and pendingUrl. Paths served with a third argument are the ones a
 * test replaces or clears mid-download. Together the tests pin down that only the last address
 * counts, that cleared or released views receive nothing, and that loads wait for the screen
 * unless loadNow is called. They also check that one download serves every view of an address
 * until the last view leaves.
 */
#include "radio/images/UIImageViewCached.hpp"

#include "ImageLoadFixture.hpp"
#include "ui/Window.hpp"

namespace {

// Every test starts with a fresh 320 by 568 window; a view counts as shown only while it sits in
// that window's tree and inside what its clipping ancestors show.
class UIImageViewCachedTest : public ImageLoadFixture {
protected:
    // A picture loads once its view is on screen: these views are.
    std::shared_ptr<ui::ImageView> shownView(double side = 50) {
        auto view = ui::make<ui::ImageView>(ui::Rect(0, 0, side, side));
        window->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::Window> window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
};

TEST_F(UIImageViewCachedTest, ShowsTheImageOfTheLastAddressOnly) {
    // The slow address answers after the fast one, so a view that kept the first answer would end
    // up 10 pixels wide instead of 20.
    const std::string slow = serve("/slow.png", 10, 0.3);
    const std::string fast = serve("/fast.png", 20);
    auto view = shownView();
    UIImageViewCached::setImageWithUrl(view, slow);
    UIImageViewCached::setImageWithUrl(view, fast);
    ASSERT_TRUE(waitFor([&] { return view->image() != nullptr; }));
    settle(500); // the first answer, had it not been dropped, would be in by now
    // Width 20 proves the later address won, even though the slow answer had time to land during
    // the settle.
    EXPECT_EQ(view->image()->pixelWidth(), 20);
    // A finished load leaves no address pending.
    EXPECT_EQ(UIImageViewCached::pendingUrl(*view), "");
}

TEST_F(UIImageViewCachedTest, AViewThatIsGoneOrGivenNoAddressGetsNothing) {
    const std::string url = serve("/a.png", 12, 0.2);
    // The short settle lets the download start before the view is released, so its answer arrives
    // for a view that no longer exists; nothing is asserted for it beyond the run getting through
    // that late answer.
    auto dropped = shownView();
    UIImageViewCached::setImageWithUrl(dropped, url);
    settle(50);
    dropped->removeFromSuperview();
    dropped.reset();
    auto cleared = shownView();
    UIImageViewCached::setImageWithUrl(cleared, url);
    // An empty address withdraws the earlier one, so the answer for url never reaches this view.
    UIImageViewCached::setImageWithUrl(cleared, "");
    auto missing = shownView();
    // This path is never served, so the load fails; pendingUrl must then be empty rather than
    // still holding the failed address.
    UIImageViewCached::setImageWithUrl(missing, server.url("/none.png"));
    settle(600);
    EXPECT_FALSE(cleared->image());
    EXPECT_FALSE(missing->image());
    EXPECT_EQ(UIImageViewCached::pendingUrl(*missing), "");
}

TEST_F(UIImageViewCachedTest, NothingIsFetchedForAViewFarFromTheScreenUntilItComesNear) {
    const std::string url = serve("/far.png", 16);
    auto strip = ui::make<ui::View>(ui::Rect(0, 0, 320, 100));
    strip->setClipsToBounds(true);
    window->addSubview(strip);
    // x = 1000 lies past the strip's 320-point width and the strip clips, so the view is not
    // visible.
    auto view = ui::make<ui::ImageView>(ui::Rect(1000, 0, 50, 50));
    strip->addSubview(view);
    UIImageViewCached::setImageWithUrl(view, url);
    settle();
    EXPECT_EQ(server.hits("/far.png"), 0u);
    // While it waits, the view keeps its address as pending.
    EXPECT_EQ(UIImageViewCached::pendingUrl(*view), url);

    // Minimised, the scroll that brings it in fetches nothing either.
    window->setOnScreen(false);
    // Moving the strip's bounds origin to x = 900 puts the view at 1000 - 900 = 100, inside the
    // strip's 320 points.
    strip->setBounds({{900, 0}, strip->bounds().size});
    settle();
    EXPECT_EQ(server.hits("/far.png"), 0u);
    window->setOnScreen(true);
    // Coming back on screen is what starts the load.
    ASSERT_TRUE(waitFor([&] { return view->image() != nullptr; }));
    EXPECT_EQ(view->image()->pixelWidth(), 16);

    // An off-screen view whose picture is wanted elsewhere loads at once; a second view of the same
    // address takes the cached file.
    auto away = ui::make<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    UIImageViewCached::setImageWithUrl(away, url);
    // away is in no window, so without loadNow it would keep waiting.
    UIImageViewCached::loadNow(*away);
    ASSERT_TRUE(waitFor([&] { return away->image() != nullptr; }));
    // Still one hit: away's picture comes from the cached file.
    EXPECT_EQ(server.hits("/far.png"), 1u);
}

TEST_F(UIImageViewCachedTest, ViewsOfOneAddressShareOneDownload) {
    const std::string url = serve("/shared.png", 64, 0.2);
    // second is only 8 points square yet takes the same 64-pixel download.
    auto first = shownView(), second = shownView(8), dropped = shownView();
    for (const auto& view : {first, second, dropped})
        UIImageViewCached::setImageWithUrl(view, url);
    settle(50);
    UIImageViewCached::setImageWithUrl(dropped, "");
    ASSERT_TRUE(waitFor([&] { return first->image() && second->image(); }));
    // Three views were given the address, but the server saw one request.
    EXPECT_EQ(server.hits("/shared.png"), 1u);
    EXPECT_FALSE(dropped->image());

    // The last view to leave a download cancels it: a later view fetches anew.
    const std::string slow = serve("/alone.png", 12, 0.3);
    auto alone = shownView();
    UIImageViewCached::setImageWithUrl(alone, slow);
    settle(50);
    // Clearing the only view cancels the download, so giving the same address again has to start
    // another one.
    UIImageViewCached::setImageWithUrl(alone, "");
    UIImageViewCached::setImageWithUrl(alone, slow);
    ASSERT_TRUE(waitFor([&] { return alone->image() != nullptr; }));
    EXPECT_EQ(alone->image()->pixelWidth(), 12);
}

} // namespace
