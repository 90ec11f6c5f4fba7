#include "ui/WebView.hpp"

#include <gtest/gtest.h>

namespace {

struct CountingEngine : ui::WebEngine {
    std::vector<std::string> loads;
    void load(ui::WebView&, const std::string& url) override { loads.push_back(url); }
    void loadHtml(ui::WebView&, const std::string&, const std::string& baseUrl) override {
        loads.push_back(baseUrl);
    }
};

class WebViewEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ui::WebView::setEngineFactory([this] {
            auto engine = std::make_shared<CountingEngine>();
            made_.push_back(engine);
            return engine;
        });
    }
    void TearDown() override { ui::WebView::setEngineFactory(nullptr); }
    std::vector<std::shared_ptr<CountingEngine>> made_;
};

TEST_F(WebViewEngine, StartsWithTheFirstLoadAndKeepsOne) {
    auto view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 100, 100));
    view->stopLoading();
    std::optional<std::string> result = "unset";
    view->evaluateScript("1", [&](std::optional<std::string> r) { result = r; });
    EXPECT_TRUE(made_.empty()); // a view that shows no page costs no engine
    EXPECT_EQ(view->engine(), nullptr);
    EXPECT_EQ(result, std::nullopt);

    view->loadHtmlString("<p>ad</p>", "http://127.0.0.1/ad");
    view->loadUrl("http://127.0.0.1/next");
    ASSERT_EQ(made_.size(), 1u);
    EXPECT_EQ(view->engine(), made_[0].get());
    EXPECT_EQ(made_[0]->loads, (std::vector<std::string>{"http://127.0.0.1/ad", "http://127.0.0.1/next"}));
}

TEST_F(WebViewEngine, ALoadTheDelegateRefusesStartsNoEngine) {
    struct Refusing : ui::WebViewDelegate {
        bool shouldStartLoad(ui::WebView&, const std::string&, ui::NavigationType) override { return false; }
    };
    auto delegate = std::make_shared<Refusing>();
    auto view = std::make_shared<ui::WebView>();
    view->setDelegate(delegate);
    view->loadUrl("http://127.0.0.1/refused");
    EXPECT_TRUE(made_.empty());
}

// The page's picture stands in at the page's own size from the top left, as the page itself lays
// out anew when its view changes size (a panel's bar sliding in as the panel fades): it is neither
// stretched nor squeezed, and nothing of it shows outside the view.
TEST(WebViewStandIn, ThePictureKeepsThePagesSizeAsTheViewChangesSize) {
    auto view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 100, 50));
    view->setStandInPicture(ui::Image::create(200, 100, 2));
    ASSERT_TRUE(view->hasStandInPicture());
    ASSERT_EQ(view->subviews().size(), 1u);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(view->subviews()[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->clipsToBounds());
    for (double height : {80.0, 30.0}) {
        view->setFrame({0, 0, 100, height});
        view->layoutIfNeeded();
        EXPECT_EQ(picture->frame(), ui::Rect(0, 0, 100, height));
        EXPECT_EQ(picture->imageRect(), ui::Rect(0, 0, 100, 50)) << "in a view " << height << " high";
    }
    view->setStandInPicture(nullptr);
    EXPECT_FALSE(view->hasStandInPicture());
    EXPECT_TRUE(view->subviews().empty());
}

} // namespace
