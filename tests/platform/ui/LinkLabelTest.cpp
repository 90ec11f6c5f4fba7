/*
 * Checks detectLinks on web addresses and phone numbers, and that a LinkLabel sends a tap on a
 * link, and only on a link, to its handler.
 */
#include "ui/LinkLabel.hpp"

#include "platform/ManualRunLoop.hpp"
#include "ui/TouchDriver.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

TEST(LinkLabel, DetectsWebAddressesAndPhoneNumbers) {
    // phones turns number detection on; urls lists the expected links in order.
    struct Case {
        std::string text;
        bool phones;
        std::vector<std::string> urls;
    } cases[] = {
        {"Les mer på https://radio.example/om.", false, {"https://radio.example/om"}},
        {"(se www.radio.example) eller http://a.example/x?y=1, takk",
         false,
         {"http://www.radio.example", "http://a.example/x?y=1"}},
        {"Ring 22 33 44 55 i dag", true, {"tel:22334455"}},
        {"Ring +47 22-33-44-55!", true, {"tel:+4722334455"}},
        {"Ring 22 33 44 55 i dag", false, {}},
        {"Kl. 1234 og år 2024", true, {}},            // too short for a number
        {"abc123456789", true, {}},                   // inside a word
        {"xhttp://not.a.link www. alone", false, {}}, // not at a word start, nothing after www.
        {"", true, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> urls;
        for (const auto& link : detectLinks(c.text, c.phones)) {
            urls.push_back(link.url);
            // Every link must end within the text, including when trailing punctuation is trimmed.
            EXPECT_LE(link.end, c.text.size());
        }
        EXPECT_EQ(urls, c.urls) << c.text;
    }
}

TEST(LinkLabel, ATapOnALinkGoesToTheHandler) {
    platform::ScopedManualRunLoop loop;
    auto root = make<View>(Rect(0, 0, 320, 100));
    auto label = make<LinkLabel>(Rect(0, 0, 320, 40));
    label->setFont(Font("HelveticaNeue", 14));
    label->setText("https://radio.example/ og mer");
    std::vector<std::string> opened;
    label->setLinkHandler([&](const std::string& url) { opened.push_back(url); });
    root->addSubview(label);
    TouchDriver driver(root, &*loop);
    driver.tap({20, 20}); // on the address
    // Measures where the link ends and where the text ends, so the second tap lands midway between
    // them, on the plain words.
    double linkEnd = singleLineWidth("https://radio.example/ ", label->font());
    double textEnd = singleLineWidth(label->text(), label->font());
    // The text must end before x 300, so the tap at 310 falls past it.
    ASSERT_LT(textEnd, 300);
    driver.tap({(linkEnd + textEnd) / 2, 20}); // on the plain words
    driver.tap({310, 20});                     // past the end of the text
    EXPECT_EQ(opened, std::vector<std::string>{"https://radio.example/"});
    EXPECT_FALSE(label->linkAt({(linkEnd + textEnd) / 2, 20}));
    EXPECT_EQ(label->linkAt({5, 20}), "https://radio.example/");
}

} // namespace
