/*
 * Puts the classic screen's drag toolbar alone in the host window and keeps its info panel on what
 * the headless client's selected channel shows. start() builds the window once, then registers
 * refresh as the client's change handler. refresh picks the channel's current programme or, when
 * an element type is set, the last matching timeline item. It pushes that into the toolbar only
 * when its uid differs from the one last shown.
 */
#include "ToolbarClient.hpp"

#include "mainscreen/classic/KRDragToolbar.hpp"
#include "platform/WeakCall.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "ui/Label.hpp"

namespace {
// The strip of the main screen above the content panel (channel names on the classic screen).
constexpr double kHeaderHeight = 64;
} // namespace

ToolbarClient::ToolbarClient(host::Host& host, std::shared_ptr<HeadlessClient> client, int tab,
                             std::string elementType)
    : host_(host)
    , client_(std::move(client))
    , tab_(tab)
    , elementType_(std::move(elementType)) {}

void ToolbarClient::start() {
    build();
    client_->setChangeHandler(platform::weakCall(this, &ToolbarClient::refresh));
}

void ToolbarClient::build() {
    ui::Window& window = *host_.window();
    const double width = window.bounds().width(), height = window.bounds().height();
    window.setBackgroundColor(ui::Color::rgba8(0x2A, 0x0B, 0x22));
    auto header = ui::make<ui::Label>(ui::Rect(0, 20, width, kHeaderHeight - 20));
    header->setText("Skora radio");
    header->setTextColor(ui::Color::whiteColor());
    header->setTextAlignment(ui::TextAlignment::Center);
    window.addSubview(header);

    // The panel stops above the toolbar's closed strip: a 600-tall window with the 64 header and a
    // 100 strip leaves 436 for the panel.
    const double closedStrip = KRDragToolbar::containerHeight() * KRDragContainer::ClosedShare;
    auto panel = ui::make<ui::View>(ui::Rect(0, kHeaderHeight, width, height - kHeaderHeight - closedStrip));
    panel->setClipsToBounds(true);
    window.addSubview(panel);
    toolbar_ = std::make_shared<KRDragToolbar>();
    toolbar_->attach(window.sharedPtr(), panel, nullptr);
    toolbar_->forceToolbarToTop();
    toolbar_->selectButtonIndex(tab_);
}

void ToolbarClient::refresh() {
    const auto& channel = client_->selectedChannel();
    if (!channel) return;
    auto show = [this](std::shared_ptr<KRInfoPanelContext> context) {
        // The panel rebuilds on every new element; repeated updates of the same one change nothing.
        if (context->uidString() == shown_) return;
        shown_ = context->uidString();
        // The toolbar is unlocked only for the update and locked again straight after.
        toolbar_->unlock();
        toolbar_->updateInfoPanelContext(context);
        toolbar_->lock();
    };
    if (elementType_.empty()) {
        if (!channel->currentProgram) return;
        auto context = std::make_shared<KRInfoPanelContext>();
        context->configureFromProgramInfo(*channel->currentProgram);
        show(context);
        return;
    }
    // The timeline comes back through a callback, so the callback locks a weak pointer first. show
    // still captures this, but it is used only after that lock succeeds.
    std::weak_ptr<ToolbarClient> weak = weak_from_this();
    KRChannelProvider::sharedProvider()->requestTimelineForChannel(
        channel, [weak, show](const std::shared_ptr<KRTimeline>& timeline) {
            auto self = weak.lock();
            if (!self || !timeline) return;
            // Items are walked from the back, so the last matching item is taken; with no match,
            // nothing changes.
            for (auto it = timeline->items.rbegin(); it != timeline->items.rend(); ++it) {
                if ((*it)->elementType != self->elementType_) continue;
                auto context = std::make_shared<KRInfoPanelContext>();
                context->configureFromTimelineItem(**it);
                show(context);
                return;
            }
        });
}
