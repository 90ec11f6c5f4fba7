/*
 * Checks the share sheet that hands a message and optional link to the clipboard, a browser or a
 * mail address, then closes. Each test presents a KRShareSheet over a bare root controller. SetUp
 * routes application opens into a RecordingOpener and pasteboard writes into the copied vector, so
 * a tapped button's effect can be read back from those two.
 */
#include "PopupFixture.hpp"
#include "mainscreen/popup/KRShareSheet.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "ui/Application.hpp"
#include "ui/Pasteboard.hpp"

#include <gtest/gtest.h>

namespace {

class ShareSheetTest : public ::testing::Test {
protected:
    // Both hooks must be in place before any sheet is presented, or a tap would reach the real
    // opener and clipboard instead of the recorders.
    void SetUp() override {
        ui::Application::shared().setOpener(opener);
        ui::Pasteboard::setWriter([this](const std::string& text) { copied.push_back(text); });
    }
    // The opener and writer are process-wide, and the writer lambda captures this, so both are
    // cleared after the run loop drains rather than left pointing into a destroyed fixture.
    void TearDown() override {
        // Slide-outs still pending would hold their sheets until the process ends.
        loop->advance(1);
        ui::Application::shared().setOpener(nullptr);
        ui::Pasteboard::setWriter(nullptr);
    }
    // Presented without animation, so root->presentedViewController() is set or cleared at once
    // and can be checked right after a tap.
    std::shared_ptr<KRShareSheet> present(std::string message, std::optional<std::string> url) {
        auto sheet = std::make_shared<KRShareSheet>(std::move(message), std::move(url));
        root->presentViewController(sheet, false);
        return sheet;
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::vector<std::string> copied;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
};

// Browser hands on the URL unchanged. Mail builds a percent-encoded mailto address: the subject is
// the message, and the body is the message, an encoded newline (%0A), then the URL. The URL's ':',
// '/', '?' and '=' are encoded too.
TEST_F(ShareSheetTest, EachChoiceHandsTheLinkOnAndCloses) {
    auto sheet = present("Hør & se", "http://127.0.0.1:8642/e/1?a=b");
    sheet->copyButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(copied, std::vector<std::string>{"http://127.0.0.1:8642/e/1?a=b"});
    EXPECT_EQ(root->presentedViewController(), nullptr);

    present("Hør & se", "http://127.0.0.1:8642/e/1?a=b")
        ->browserButton()
        ->sendActions(ui::ControlEvent::TouchUpInside);
    present("Hør & se", "http://127.0.0.1:8642/e/1?a=b")
        ->mailButton()
        ->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(opener->opened,
              (std::vector<std::string>{
                  "http://127.0.0.1:8642/e/1?a=b",
                  "mailto:?subject=H%C3%B8r%20%26%20se&body=H%C3%B8r%20%26%20se%0Ahttp%3A%2F%2F127."
                  "0.0.1%3A8642%2Fe%2F1%3Fa%3Db"}));
    // A sheet with no URL still dismisses on Cancel.
    present("x", std::nullopt)->cancelButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ShareSheetTest, ItsChoicesSpeakNorwegianLikeTheAppsOtherTexts) {
    auto sheet = present("m", "http://127.0.0.1:8642/e/1");
    // The view is touched before the buttons are read, so they are inspected as the loaded sheet
    // shows them.
    sheet->view();
    const std::pair<std::shared_ptr<ui::Button>, const char*> rows[] = {
        {sheet->copyButton(), "Kopier lenke"},
        {sheet->browserButton(), "Åpne i nettleser"},
        {sheet->mailButton(), "Send på e-post"},
        {sheet->cancelButton(), "Avbryt"}};
    for (const auto& [button, title] : rows)
        EXPECT_EQ(button->titleForState(ui::StateNormal), title);
}

// Without a URL, copy and browser are disabled. mailtoAddress then uses the message as both
// subject and body. With an empty message, the subject stays empty and the body is the URL alone,
// with no leading newline.
TEST_F(ShareSheetTest, AMessageAloneCanOnlyBeMailed) {
    auto sheet = present("Bare tekst", std::nullopt);
    sheet->view();
    EXPECT_FALSE(sheet->copyButton()->isEnabled());
    EXPECT_FALSE(sheet->browserButton()->isEnabled());
    EXPECT_TRUE(sheet->mailButton()->isEnabled());
    EXPECT_EQ(KRShareSheet::mailtoAddress("Bare tekst", std::nullopt),
              "mailto:?subject=Bare%20tekst&body=Bare%20tekst");
    EXPECT_EQ(KRShareSheet::mailtoAddress("", "http://x/"), "mailto:?subject=&body=http%3A%2F%2Fx%2F");
}

// With the writer cleared, copyLink falls back to a log line quoting the text it would have
// copied.
TEST_F(ShareSheetTest, WithoutADesktopClipboardACopyIsLogged) {
    ui::Pasteboard::setWriter(nullptr);
    platform::LogCapture log;
    present("m", "http://127.0.0.1:8642/e/1")->copyLink();
    EXPECT_TRUE(log.contains("Pasteboard: no clipboard here; would copy \"http://127.0.0.1:8642/e/1\""));
}

} // namespace
