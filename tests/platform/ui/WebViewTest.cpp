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

} // namespace
