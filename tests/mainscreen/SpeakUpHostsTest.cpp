// The Speak Up screen as the two main screens host it, on phones and tablets: in the drawer screen's
// popup panel and presented over the classic screen. On each of its panels (start, recorder before
// and after a recording, contact form, photo) every view shown lies wholly inside the window or
// wholly out of it (the send button rests beyond the edge), no one-line text is cut, and the play
// mark that follows a recording is centred on the record button.

#include "../speakup/ui/SpeakUpScreenFixture.hpp"
#include "mainscreen/classic/KRClassicSpeakUpPresenter.hpp"
#include "render/Renderer.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Dump.hpp"
#include "ui/TextLayout.hpp"
#include "ui/Window.hpp"

#include <cmath>

namespace {

enum class Host { DrawerPopup, ClassicButton };

struct HostCase {
    const char* name;
    Host host;
    ui::Size screenSize;
};

class SpeakUpHostsTest : public SpeakUpScreenTest, public ::testing::WithParamInterface<HostCase> {
protected:
    ~SpeakUpHostsTest() override {
        ui::cancelAllAnimations();
        if (window) window->setRootViewController(nullptr);
        panel.reset();
    }

    // The screen where its host puts it, as the host makes it.
    void host() {
        const HostCase& c = GetParam();
        const bool tablet = c.screenSize.height >= ui::Screen::TabletMinimumHeight;
        window = ui::make<ui::Window>(ui::Rect({0, 0}, c.screenSize));
        auto owner = std::make_shared<ui::ViewController>();
        window->setRootViewController(owner);
        owner->view()->setFrame(window->bounds());
        if (c.host == Host::DrawerPopup) {
            panel = ui::make<KRToolbarSpeakUpPanel>(tablet ? ui::Rect(0, 280, 768, 600)
                                                           : ui::Rect(0, 140, 320, 300));
            panel->setOwnerViewController(owner);
            panel->prepareForContext(std::make_shared<KRInfoPanelContext>());
            owner->view()->addSubview(panel);
            screen = panel->speakUpViewController();
        } else {
            presenter.present(owner, nullptr);
            screen = presenter.controller();
        }
        loop->advance(1);
    }

    // Every view shown either lies inside the window or out of its sight; no one-line text is cut.
    void expectNothingCutOrOutside(const std::string& panelName) {
        SCOPED_TRACE(panelName);
        visit(*window, 1.0, false);
    }
    void visit(const ui::View& view, double alpha, bool hidden) {
        alpha *= view.alpha();
        hidden = hidden || view.isHidden();
        if (hidden || alpha < 0.01) return;
        const ui::Rect at = view.convertRectTo(view.bounds(), nullptr);
        const ui::Rect all = window->bounds();
        constexpr double Slack = 0.5;
        const bool inside = at.x() >= all.x() - Slack && at.y() >= all.y() - Slack &&
                            at.maxX() <= all.maxX() + Slack && at.maxY() <= all.maxY() + Slack;
        const bool outOfSight =
            at.maxX() <= all.x() || at.x() >= all.maxX() || at.maxY() <= all.y() || at.y() >= all.maxY();
        EXPECT_TRUE(inside || outOfSight || at.width() <= 0 || at.height() <= 0)
            << "runs off the window: (" << at.x() << "," << at.y() << "," << at.width() << "," << at.height()
            << ") " << ui::describeView(view);
        if (const auto* label = dynamic_cast<const ui::Label*>(&view);
            label && !label->text().empty() && label->numberOfLines() == 1) {
            ui::TextLayout line(label->text(), label->font(), ui::UnboundedWidth, 1);
            EXPECT_LE(line.size().width, label->bounds().width() + Slack)
                << "cut: " << ui::describeView(view);
        }
        for (const auto& child : view.subviews())
            visit(*child, alpha, hidden);
    }

    // The play mark's disc, as drawn, is centred on the record button.
    void expectPlayMarkCentred() {
        auto button = screen->audioRecButton();
        ASSERT_TRUE(button);
        const ui::Rect at = button->convertRectTo(button->bounds(), nullptr);
        auto image = render::renderToImage(*window, 1);
        ASSERT_TRUE(image);
        const int y = int(at.center().y);
        int left = -1, right = -1;
        for (int x = int(at.x()); x < int(at.maxX()); ++x) {
            const auto p = image->pixel(x, y);
            const bool magenta = p.red > 0.4 && p.green < 0.2 && p.blue > 0.2;
            if (!magenta) continue;
            if (left < 0) left = x;
            right = x;
        }
        ASSERT_GE(left, 0) << "no play mark on the record button";
        EXPECT_NEAR((left + right + 1) / 2.0, at.center().x, 1.0) << "disc from " << left << " to " << right;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KRToolbarSpeakUpPanel> panel;
    KRClassicSpeakUpPresenter presenter;
};

TEST_P(SpeakUpHostsTest, EveryPanelStaysInsideTheWindow) {
    ui::ScopedScreen size{GetParam().screenSize};
    host();
    ASSERT_TRUE(screen && screen->audioRecView()) << "the layout file did not load";
    expectNothingCutOrOutside("start");
    screen->audioButtonPressed();
    loop->advance(1.5);
    expectNothingCutOrOutside("recorder");
    screen->audioRecButtonPressed();
    loop->advance(2);
    screen->audioRecButtonPressed();
    loop->advance(1);
    ASSERT_TRUE(screen->recordingFinished());
    expectNothingCutOrOutside("recorded");
    expectPlayMarkCentred();
    const ui::Rect send =
        must(screen->sendButton()).convertRectTo(must(screen->sendButton()).bounds(), nullptr);
    EXPECT_LE(send.maxX(), window->bounds().width()) << "no whole Send button after the recording";
    screen->sendButtonPressed();
    loop->advance(1);
    expectNothingCutOrOutside("form");
    screen->backButtonPressed();
    loop->advance(1);
    screen->backButtonPressed();
    loop->advance(2);
    screen->fotoButtonPressed();
    loop->advance(1.5);
    expectNothingCutOrOutside("photo");
}

// Both hosts open the same form: the description box shows its hint until the listener writes.
TEST_P(SpeakUpHostsTest, TheFormsDescriptionBoxShowsItsHint) {
    ui::ScopedScreen size{GetParam().screenSize};
    host();
    ASSERT_TRUE(screen && screen->audioRecView()) << "the layout file did not load";
    screen->audioButtonPressed();
    loop->advance(1.5);
    screen->audioRecButtonPressed();
    loop->advance(2);
    screen->audioRecButtonPressed();
    loop->advance(1);
    screen->sendButtonPressed();
    loop->advance(1);
    const auto& box = must(screen->textViewDescription());
    EXPECT_EQ(box.text(), "Fortell oss kort om bidraget ditt");
    EXPECT_EQ(box.text(), must(screen->textFieldEmail()).placeholder());
}

// On a tablet's doubled panel (600 points high in place of 300) the screen's content is doubled
// too: its texts, fields and buttons are not left at a phone's size.
TEST_F(SpeakUpScreenTest, OnATabletTheScreensContentIsTwiceAPhones) {
    struct Measures {
        double audio, name, send, recordButton;
        ui::Rect nameField;
    };
    auto measure = [](ui::Size device) {
        ui::ScopedScreen size{device};
        auto made = std::make_shared<KRSpeakUpViewController>();
        made->view();
        return Measures{must(made->audioRecLabel()).font().size(), must(made->textFieldName()).font().size(),
                        must(made->contactSendButton()).titleLabel().font().size(),
                        must(made->audioRecButton()).frame().width(), must(made->textFieldName()).frame()};
    };
    const Measures small = measure({320, 568}), tablet = measure({768, 1024});
    EXPECT_EQ(tablet.audio, 2 * small.audio);
    EXPECT_EQ(tablet.name, 2 * small.name);
    EXPECT_EQ(tablet.send, 2 * small.send);
    EXPECT_EQ(tablet.recordButton, 2 * small.recordButton);
    EXPECT_EQ(tablet.nameField.height(), 2 * small.nameField.height());
    EXPECT_EQ(tablet.nameField.y(), 2 * small.nameField.y());
}

INSTANTIATE_TEST_SUITE_P(Hosts, SpeakUpHostsTest,
                         ::testing::Values(HostCase{"DrawerPhone", Host::DrawerPopup, {320, 568}},
                                           HostCase{"DrawerTablet", Host::DrawerPopup, {768, 1024}},
                                           HostCase{"ClassicPhone", Host::ClassicButton, {320, 568}},
                                           HostCase{"ClassicTablet", Host::ClassicButton, {768, 1024}}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
