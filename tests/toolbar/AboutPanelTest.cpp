/*
 * Tests for the toolbar's About panel, which turns the about part of a settings XML document into
 * a text view followed by rows of an icon and a link label. Each test builds a panel through the
 * fixture's build(), which parses the bytes with parseLoginXml and hands the result to
 * showContent, then inspects the subviews and the size the panel reported. document() and row()
 * put the XML together, and rows() picks the link labels out in subview order. The last test
 * fetches the document from a TestServer during a real toolbar visit.
 */
#include "TestServer.hpp"
#include "ToolbarFixture.hpp"
#include "platform/Settings.hpp"
#include "radio/store/KRSettingsDocument.hpp"
#include "radio/ui/UILabelWithLink.hpp"
#include "toolbar/KRToolbarAboutPanel.hpp"
#include "ui/ImageView.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Wraps an about fragment in a settings root and adds an upload section, whose password lets a
// test check that the log never shows it. With an empty fragment the document has no about element
// at all.
std::string document(const std::string& about) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><settings>" + about +
           "<upload><server>ftp://127.0.0.1:2121</server><user>u</user><password>secret</password></upload>"
           "</settings>";
}

// Inserts the pieces unescaped, so callers write XML entities such as &amp; themselves.
std::string row(const std::string& type, const std::string& title, const std::string& value) {
    return "<SocialMedia type=\"" + type + "\"><Title>" + title + "</Title><Value>" + value +
           "</Value></SocialMedia>";
}

// Keeps only the link labels, in subview order, so the text view and the icon image views are
// skipped.
std::vector<std::shared_ptr<UILabelWithLink>> rows(const KRToolbarAboutPanel& panel) {
    std::vector<std::shared_ptr<UILabelWithLink>> found;
    for (const auto& view : panel.subviews())
        if (auto label = std::dynamic_pointer_cast<UILabelWithLink>(view)) found.push_back(label);
    return found;
}

class AboutPanelTest : public ::testing::Test {
protected:
    // Builds a panel of the phone's width from a document, as one visit does, and notes its size.
    std::shared_ptr<KRToolbarAboutPanel> build(const std::string& bytes, double width = 320) {
        auto panel = ui::make<KRToolbarAboutPanel>(ui::Rect(0, 0, width, 336));
        // Keeps the last size the panel announces, which tests compare heights against.
        panel->setSizeUpdated([this](double w, double h) { reported = {w, h}; });
        panel->showContent(KRToolbarAboutPanel::parseLoginXml(bytes));
        return panel;
    }

    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
    ui::ScopedScreen phone{{320, 568}};
    ui::Size reported;
};

TEST_F(AboutPanelTest, RowsComeInTheirOwnOrderWithTheirLinks) {
    auto panel = build(document("<about><Text>Om oss</Text><SocialMediaList>" +
                                row("E-mail", "Studio", "studio kontakt@skora.example") +
                                row("Twitter", "Twitter", "@skora") +
                                row("Homepage", "skora.example", "https://skora.example/om") +
                                row("Phone", "Studio", "+47 22 00 00 00") + "</SocialMediaList></about>"));
    // Four rows go in but only three labels come out: the Twitter row gets no label, and the Phone
    // row, written last, comes first.
    auto labels = rows(*panel);
    ASSERT_EQ(labels.size(), 3u);
    // A phone label joins title and value with " : ", an e-mail label shows the value alone, and a
    // homepage label shows the title.
    EXPECT_EQ(labels[0]->text(), "Studio : +47 22 00 00 00");
    EXPECT_EQ(labels[0]->link(), "tel:+47%2022%2000%2000%2000");
    EXPECT_EQ(labels[1]->text(), "studio kontakt@skora.example");
    EXPECT_EQ(labels[1]->link(), "mailto:studio%20kontakt@skora.example");
    EXPECT_EQ(labels[2]->text(), "skora.example");
    EXPECT_EQ(labels[2]->link(), "https://skora.example/om");
    // Icons at x 31 with the label 12 points on; rows 10 points apart below their icons.
    EXPECT_DOUBLE_EQ(labels[0]->frame().x(), 31 + 16 + 12);
    const double icon = labels[0]->frame().height();
    EXPECT_DOUBLE_EQ(labels[1]->frame().y() - labels[0]->frame().y(), icon + 10);
    // The reported height runs to the bottom of the last row's icon, plus the 10-point row gap and
    // 50 more.
    EXPECT_DOUBLE_EQ(reported.height, labels[2]->frame().y() + icon + 10 + 50);
    // The panel's frame is 500 points taller than the height it reported.
    EXPECT_DOUBLE_EQ(panel->frame().height(), reported.height + 500);
    EXPECT_FALSE(log.contains("secret"));
}

TEST_F(AboutPanelTest, HostileValuesStayInsideTheirLinksAndTheirRows) {
    // A value cannot add mail headers or dialler parameters; a row without a title is left out;
    // only the first row of a type counts; a huge text stays within the height bound.
    std::string huge;
    for (int line = 0; line < 1000; ++line)
        huge += "linje\n";
    auto panel = build(document("<about><Text>" + huge + " slutt</Text><SocialMediaList>" +
                                row("E-mail", "Post", "a@b.example?cc=c@d.example&amp;subject=hei") +
                                row("E-mail", "Andre", "second@b.example") + row("Phone", "", "+4712345678") +
                                row("Phone", "Vakt", "123;phone-context=evil#x") +
                                row("Homepage", "Hjem", "") + "</SocialMediaList></about>"));
    // Of five rows only two survive: the second E-mail row, the untitled Phone row and the
    // Homepage row with an empty value are left out, and again the phone comes before the e-mail.
    auto labels = rows(*panel);
    ASSERT_EQ(labels.size(), 2u);
    // Characters that would start tel parameters or a fragment are percent-escaped.
    EXPECT_EQ(labels[0]->link(), "tel:123%3Bphone-context%3Devil%23x");
    // The &amp; in the XML arrives as '&' and is escaped along with '?' and '='.
    EXPECT_EQ(labels[1]->link(), "mailto:a@b.example%3Fcc%3Dc@d.example%26subject%3Dhei");
    // The first subview is the text view, clipped to MaxTextHeight although its text has a
    // thousand lines.
    EXPECT_DOUBLE_EQ(panel->subviews().front()->frame().height(), KRToolbarAboutPanel::MaxTextHeight);
}

TEST_F(AboutPanelTest, NoContentGivesAnEmptyTextAndTheSmallestHeight) {
    // One input is unclosed XML and the other has no about element. Neither yields rows, and both
    // report 29 + 50 = 79.
    for (const std::string& bytes : {std::string("<settings><about><Text>ikke lukket"), document("")}) {
        SCOPED_TRACE(bytes);
        auto panel = build(bytes);
        EXPECT_TRUE(rows(*panel).empty());
        EXPECT_DOUBLE_EQ(reported.height, 29 + 50);
    }
    // An entity never brings in a file: the text stays as written.
    auto panel = build("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><settings>"
                       "<about><Text>&e;</Text></about></settings>");
    ASSERT_TRUE(panel->content());
    // content() exists even for this document, and its "text" entry must hold none of the lines of
    // the declared file.
    EXPECT_EQ(panel->content()->at("text").stringOr().find("root:"), std::string::npos);
}

TEST_F(AboutPanelTest, OnATabletRowsStartFurtherInAndStandFurtherApart) {
    // The tablet screen overrides the fixture's phone screen for this test.
    ui::ScopedScreen tablet{{768, 1024}};
    auto panel = build(document("<about><Text>Om oss</Text><SocialMediaList>" + row("Phone", "Studio", "1") +
                                row("E-mail", "Post", "a@b.example") + "</SocialMediaList></about>"),
                       768);
    auto labels = rows(*panel);
    ASSERT_EQ(labels.size(), 2u);
    auto text = panel->subviews().front();
    // On a tablet the text view starts at (15, 15).
    EXPECT_EQ(text->frame().origin, (ui::Point{15, 15}));
    // Here a row label is 8 points taller than its icon, so rows stand that icon height plus 20
    // apart.
    const double iconHeight = labels[0]->frame().height() - 8;
    EXPECT_DOUBLE_EQ(labels[1]->frame().y() - labels[0]->frame().y(), iconHeight + 20);
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(panel->subviews().at(1));
    ASSERT_TRUE(icon);
    // The second subview is the first row's icon, at x 62 instead of a phone's 31, with 24 points
    // before its label.
    EXPECT_DOUBLE_EQ(icon->frame().x(), 62);
    EXPECT_DOUBLE_EQ(labels[0]->frame().x(), 62 + icon->frame().width() + 24);
}

TEST_F(AboutPanelTest, EveryVisitFetchesAgainAndReplacesTheLastVisitsViews) {
    testsupport::TestServer server;
    // The route joins the base directory given to WebHost below with the settings document's own
    // path.
    server.route("/base/" + std::string(KRSettingsDocument::Path),
                 {.body = document("<about><Text>Om oss</Text><SocialMediaList>" +
                                   row("Phone", "Studio", "1") + "</SocialMediaList></about>"),
                  .contentType = "text/xml"});
    platform::Settings::shared().set(platform::setting::WebHost, server.url("/base/"));
    ToolbarRig rig(*loop);
    // Selecting the About tab starts the first fetch, and the test waits until the panel has
    // content.
    rig.toolbar->selectButtonIndex(KRToolbarView::AboutTab);
    auto about = rig.toolbar->aboutPanel();
    ASSERT_TRUE(about);
    ASSERT_TRUE(loop->runUntil([&] { return about->content().has_value(); }, std::chrono::seconds(10)));
    // Subview count after the first visit; the same count after the second shows the old views
    // were replaced, not added to.
    const size_t views = about->subviews().size();
    // The visited panel is what the drag container's follow view shows.
    EXPECT_EQ(rig.container->followView()->contentView(), about);

    // Leaving for the Radio tab and coming back is the second visit, and it reuses the same panel
    // object.
    rig.toolbar->selectButtonIndex(KRToolbarView::RadioTab);
    rig.toolbar->selectButtonIndex(KRToolbarView::AboutTab);
    EXPECT_EQ(rig.toolbar->aboutPanel(), about);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            // Two server hits and two "Got text" log lines show that the second visit fetched
            // again and the panel handled the answer.
            return server.hits("/base/" + std::string(KRSettingsDocument::Path)) == 2 &&
                   log.count("Got text") == 2;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(about->subviews().size(), views);
    EXPECT_EQ(rows(*about).size(), 1u);
    // Reloads the shared settings after the WebHost override above.
    platform::Settings::shared().reload();
}

} // namespace
