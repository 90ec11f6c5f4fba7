/*
 * Loads JSON screen descriptions into view trees and binds named outlets and actions to a
 * controller's members. Screen registers those bindings, and the fixture installs a style handler
 * that records each style it is asked for and accepts only MenuTitle. One test checks a whole
 * screen, including how its autoresizing behaves on a larger root. Another checks that each fault
 * fails the load, binds nothing, and logs an error that names the file and the element. The last
 * two check loading by plain name from the resources layouts folder and the proportional
 * autoresizing arithmetic.
 */
#include "ui/LayoutLoader.hpp"

#include "TempFolder.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "ui/Button.hpp"
#include "ui/Image.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// A drawer-like screen: a wallpaper, a title, a play button and a hidden badge.
constexpr const char* ScreenJson = R"({
  "root": {
    "class": "View", "frame": [0, 0, 320, 568], "backgroundColor": "#90005A",
    "subviews": [
      {"class": "ImageView", "outlet": "wallpaper", "frame": [0, 0, 320, 568],
       "autoresizing": ["flexibleWidth", "flexibleHeight"], "image": "play_btn_n", "contentMode": "aspectFill"},
      {"class": "Label", "outlet": "title", "frame": [10, 30, 300, 20], "text": "P1 Morgen",
       "textColor": "#FFFFFF80", "textAlignment": "center", "style": "MenuTitle",
       "autoresizing": ["flexibleWidth"]},
      {"class": "Button", "outlet": "playButton", "action": "playPressed", "frame": [138, 500, 44, 44],
       "image": "play_btn_n", "autoresizing": ["flexibleLeftMargin", "flexibleRightMargin", "flexibleTopMargin"]},
      {"class": "View", "frame": [0, 0, 66, 19], "hidden": true, "alpha": 0.5, "tag": 7,
       "userInteractionEnabled": false}
    ]
  }
})";

// Outlets may be weak or shared pointers; the loader fills whichever kind is registered under the
// name.
struct Screen {
    std::weak_ptr<ImageView> wallpaper;
    std::weak_ptr<Label> title;
    std::shared_ptr<Button> playButton;
    int plays = 0;
    LayoutBindings bindings;
    // The bindings are registered on construction, so a fresh Screen can be passed straight to
    // loadText.
    Screen() {
        bindings.outlet("wallpaper", wallpaper);
        bindings.outlet("title", title);
        bindings.outlet("playButton", playButton);
        // Captures this, so the action counts on the Screen whose bindings the loader used.
        bindings.action("playPressed", [this](Control&) { ++plays; });
    }
};

class LayoutLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each request as style@class and answers false for any style but MenuTitle; the
        // Unheard case below shows that a false answer fails the load.
        LayoutLoader::setStyleHandler([this](View& view, const std::string& style) {
            styled.push_back(style + "@" + view.className());
            return style == "MenuTitle";
        });
    }
    // The handler is shared by all loads and captures this, so it is cleared before the fixture is
    // destroyed.
    void TearDown() override { LayoutLoader::setStyleHandler(nullptr); }
    std::vector<std::string> styled;
};

TEST_F(LayoutLoaderTest, BuildsTheTreeAndBindsOutletsAndActionsByName) {
    Screen screen;
    auto loaded = LayoutLoader::loadText(ScreenJson, "drawer.json", screen.bindings);
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_EQ(loaded.root->subviews().size(), 4u);
    EXPECT_EQ(loaded.root->backgroundColor(), Color::rgba8(0x90, 0x00, 0x5A));

    auto wallpaper = screen.wallpaper.lock();
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper, loaded.root->subviews()[0]);
    ASSERT_TRUE(wallpaper->image());
    EXPECT_EQ(wallpaper->image()->name(), "play_btn_n");
    EXPECT_EQ(wallpaper->contentMode(), ContentMode::AspectFill);

    auto title = screen.title.lock();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "P1 Morgen");
    // The alpha 0x80 is not exactly representable as a fraction of 255, so the colour is compared
    // with near.
    EXPECT_TRUE(title->textColor().near(Color::rgba8(255, 255, 255, 0x80)));
    EXPECT_EQ(title->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(styled, std::vector<std::string>{"MenuTitle@Label"});

    ASSERT_TRUE(screen.playButton);
    // Sending TouchUpInside runs the playPressed action bound from the file.
    screen.playButton->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(screen.plays, 1);

    const auto& badge = *loaded.root->subviews()[3];
    EXPECT_TRUE(badge.isHidden());
    EXPECT_DOUBLE_EQ(badge.alpha(), 0.5);
    EXPECT_EQ(badge.tag(), 7);
    EXPECT_FALSE(badge.isUserInteractionEnabled());

    // A tablet-sized root: the file's autoresizing keeps the screen laid out.
    loaded.root->setFrame({0, 0, 768, 1024});
    EXPECT_EQ(wallpaper->frame(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(title->frame(), Rect(10, 30, 748, 20));
    EXPECT_EQ(screen.playButton->frame(), Rect(362, 956, 44, 44));
    EXPECT_EQ(badge.frame(), Rect(0, 0, 66, 19));
}

TEST_F(LayoutLoaderTest, FaultsFailTheWholeLoadNamingFileAndElement) {
    // The first three children satisfy every outlet Screen registers, so a failure can come only
    // from the fourth child put in for %s.
    const std::string child = R"({"root": {"class": "View", "subviews": [
        {"class": "ImageView", "outlet": "wallpaper"}, {"class": "Label", "outlet": "title"},
        {"class": "Button", "outlet": "playButton", "action": "playPressed"}, %s]}})";
    struct Case {
        std::string element; // a fourth child, or a whole document when it starts with '!'
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"class": "Gizmo", "outlet": "x"})", R"(root.subviews[3] (outlet "x"): unknown class "Gizmo")"},
        {R"({"class": "View", "outlet": "nowPlaying"})", R"(the controller has no outlet "nowPlaying")"},
        {R"({"class": "Label", "outlet": "wallpaper"})", R"(outlet "wallpaper" named twice)"},
        {R"({"class": "Button", "action": "skip"})",
         R"(root.subviews[3]: the controller has no action "skip")"},
        {R"({"class": "Label", "action": "playPressed"})", R"("action" needs a control)"},
        {R"({"class": "View", "colour": "#FFFFFF"})", R"(unknown property "colour")"},
        {R"({"class": "View", "frame": [0, 0, 10]})", R"("frame" must be [x, y, w, h])"},
        {R"({"class": "View", "backgroundColor": "white"})", R"("backgroundColor" must be)"},
        {R"({"class": "View", "autoresizing": ["flexibleDepth"]})",
         R"(unknown autoresizing "flexibleDepth")"},
        {R"({"class": "ImageView", "image": "no-such-picture"})", R"(no image named "no-such-picture")"},
        {R"({"class": "View", "image": "play_btn_n"})", R"("image" needs an ImageView or a Button)"},
        {R"({"class": "Label", "style": "Unheard"})", R"(unknown style "Unheard")"},
        {R"({"class": "View", "hidden": "yes"})", R"("hidden" must be true or false)"},
        {R"!(!{"root": {"class": "View", "subviews": [{"class": "ImageView", "outlet": "title"}]}})!",
         R"(root.subviews[0] (outlet "title"): outlet "title" cannot hold a ImageView)"},
        {R"(!{"root": {"class": "View"}})", R"(the file: outlet "playButton" is missing)"},
        {R"(!{"root": )", "not valid JSON"},
        {R"(![])", R"(no "root" element)"},
    };
    for (const auto& c : cases) {
        Screen screen;
        std::string json = c.element;
        // A leading '!' marks a whole document: it is stripped and used as it stands.
        if (json.starts_with("!"))
            json = json.substr(1);
        else
            json = std::string(child).replace(child.find("%s"), 2, json);
        // Captures the log so the test can check that the returned error was also logged.
        platform::LogCapture log;
        auto loaded = LayoutLoader::loadText(json, "drawer.json", screen.bindings);
        EXPECT_FALSE(loaded) << json;
        EXPECT_TRUE(loaded.error.starts_with("layout drawer.json: ")) << loaded.error;
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error << "\n  wanted: " << c.error;
        EXPECT_TRUE(log.contains(loaded.error));
        // Nothing is bound by a failed load.
        EXPECT_FALSE(screen.wallpaper.lock());
        EXPECT_FALSE(screen.playButton);
    }
}

TEST_F(LayoutLoaderTest, ScreensLoadFromTheResourceLayoutsFolderByPlainName) {
    // Resources point at a temporary folder holding layouts/small.json, and the previous path is
    // put back at the end.
    testsupport::TempFolder folder;
    const std::string previous = platform::Folders::resources();
    platform::Folders::setResources(folder.path());
    std::filesystem::create_directory(folder.file("layouts"));
    ASSERT_TRUE(platform::writeFileAtomically(folder.file("layouts/small.json"),
                                              R"({"root": {"class": "View", "outlet": "view"}})"));
    std::shared_ptr<View> view;
    LayoutBindings bindings;
    bindings.outlet("view", view);
    platform::LogCapture log;
    EXPECT_TRUE(LayoutLoader::load("small", bindings));
    EXPECT_TRUE(view);
    // A plain name gets .json added and is looked up in layouts; an absent file reports cannot be
    // read.
    EXPECT_EQ(LayoutLoader::load("absent", bindings).error, "layout absent.json: cannot be read");
    // A name holding a path part is rejected as a whole, before any .json is added.
    EXPECT_EQ(LayoutLoader::load("../small", bindings).error, "layout ../small: not a screen name");
    platform::Folders::setResources(previous);
}

// The parent grows from 200 by 100 to 400 by 300, so each axis gains 200, shared among the
// flexible parts in proportion to their sizes.
TEST(Autoresizing, FlexiblePartsShareTheChangeInProportion) {
    struct Case {
        unsigned mask;
        Rect expected; // of a (10, 20, 100, 50) child when its 200 x 100 parent becomes 400 x 300
    };
    // Left and right margins of 10 and 90 take 20 and 180, so x becomes 30. With all three parts
    // flexible, each doubles: 10 to 20 and 100 to 200. A top margin of 20 and a height of 50 split
    // the 200 as 20/70 and 50/70, giving 77.14… and 192.85…. A flexible bottom margin alone takes
    // the whole change, so nothing moves.
    const std::vector<Case> cases = {
        {0, {10, 20, 100, 50}},
        {FlexibleWidth, {10, 20, 300, 50}},
        {FlexibleLeftMargin, {210, 20, 100, 50}},
        {FlexibleLeftMargin | FlexibleRightMargin, {30, 20, 100, 50}}, // margins 10 and 90 share 200
        {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, {20, 20, 200, 50}},
        {FlexibleTopMargin | FlexibleHeight, {10, 77.142857142857139, 100, 192.85714285714286}},
        {FlexibleBottomMargin, {10, 20, 100, 50}},
    };
    for (const auto& c : cases) {
        auto parent = make<View>(Rect(0, 0, 200, 100));
        auto child = make<View>(Rect(10, 20, 100, 50));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setBounds({0, 0, 400, 300});
        const Rect f = child->frame();
        // The split by sevenths is not exact in floating point, so each edge is compared within
        // 1e-9.
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-9) << c.mask;
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-9) << c.mask;
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << c.mask;
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << c.mask;
    }
}

} // namespace
