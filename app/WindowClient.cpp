/*
 * Builds one fixed screen over the headless client's state and keeps it current. start builds the
 * views, registers refresh as the client's change handler through a weak pointer, so that a
 * destroyed screen ignores later changes, and refreshes once. refresh rebuilds the channel rows
 * only when the channel count changed, then updates the labels, the play button's title and the
 * highlighted row.
 */
#include "WindowClient.hpp"

#include "playback/QDRadioManager.hpp"
#include "ui/Button.hpp"
#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"

namespace {

using namespace ui;

const Color kBrand = Color::rgba8(0x90, 0x00, 0x5A);
const Color kAccent = Color::rgba8(0xD4, 0x14, 0x2B);

// Shorthand for a label with its font, colour and line count set.
std::shared_ptr<Label> label(const Rect& frame, const Font& font, const Color& color, int lines = 1) {
    auto l = make<Label>(frame);
    l->setFont(font);
    l->setTextColor(color);
    l->setNumberOfLines(lines);
    return l;
}

} // namespace

WindowClient::WindowClient(host::Host& host, std::shared_ptr<HeadlessClient> client)
    : host_(host)
    , client_(std::move(client)) {}

void WindowClient::start() {
    build();
    std::weak_ptr<WindowClient> weak = weak_from_this();
    client_->setChangeHandler([weak] {
        if (auto self = weak.lock()) self->refresh();
    });
    refresh();
}

void WindowClient::build() {
    Window& window = *host_.window();
    double width = window.bounds().width(), height = window.bounds().height();
    window.setBackgroundColor(Color::white(0.95));

    auto header = make<View>(Rect(0, 0, width, 64));
    header->setBackgroundColor(kBrand);
    header->setShadow(Color::black(), {0, 2}, 0.4, 3);
    auto title = label({0, 20, width, 44}, Font("AvenirNext-Medium", 24), Color::whiteColor());
    title->setText("Skora radio");
    title->setTextAlignment(TextAlignment::Center);
    header->addSubview(title);

    auto card = make<View>(Rect(16, 80, width - 32, 128));
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(8);
    card->setShadow(Color::black(), {0, 2}, 0.3, 4);
    // Inner width leaves 12 points on each side of the card; the name and state labels give up 96
    // more to the button on the right.
    double inner = card->bounds().width() - 24;
    channelName_ = label({12, 10, inner - 96, 26}, Font::boldSystemFont(20), Color::black());
    channelName_->setText("Henter kanaler …");
    nowPlaying_ = label({12, 40, inner, 40}, Font("HelveticaNeue-Light", 14), Color::white(0.2), 2);
    streamState_ = label({12, 96, inner - 96, 20}, Font::systemFont(12), Color::white(0.45));
    playPause_ = make<Button>(Rect(card->bounds().width() - 108, 88, 96, 32));
    playPause_->setBackgroundColor(kAccent);
    playPause_->setCornerRadius(16);
    playPause_->setTitle("Spill av");
    playPause_->addAction(ControlEvent::TouchUpInside,
                          [](Control&) { QDRadioManager::sharedManager().toggleRadioStream(); });
    for (const ViewPtr& v :
         std::initializer_list<ViewPtr>{channelName_, nowPlaying_, streamState_, playPause_})
        card->addSubview(v);

    auto heading = label({16, 220, width - 32, 24}, Font("HelveticaNeue-Medium", 14), Color::white(0.3));
    heading->setText("Kanaler");
    list_ = make<ScrollView>(Rect(0, 248, width, height - 248));
    list_->setBackgroundColor(Color::whiteColor());

    window.addSubview(list_);
    window.addSubview(card);
    window.addSubview(heading);
    window.addSubview(header);
}

void WindowClient::rebuildChannelRows() {
    // All old rows are removed before new ones are made, so the list holds one row per channel.
    for (auto& row : rows_)
        row->removeFromSuperview();
    rows_.clear();
    double width = list_->bounds().width();
    std::weak_ptr<WindowClient> weak = weak_from_this();
    const KRChannelList& channels = client_->channels();
    for (size_t i = 0; i < channels.size(); ++i) {
        // Row i starts at i times RowHeight and is one point shorter than that step, leaving a
        // gap: the third row spans 104 to 155.
        auto row = make<Button>(Rect(0, i * RowHeight, width, RowHeight - 1));
        // The font first: the button sizes its title when the title is set.
        row->titleLabel().setFont(Font("HelveticaNeue", 17));
        row->setTitle(channels[i]->channelName);
        row->setTitleColor(Color::black());
        // The tap handler holds the screen and the channel weakly, so a row keeps neither alive; a
        // tap after either has gone does nothing.
        std::weak_ptr<KRChannelInfo> channel = channels[i];
        row->addAction(ControlEvent::TouchUpInside, [weak, channel](Control&) {
            auto self = weak.lock();
            if (auto picked = channel.lock(); self && picked) self->client_->select(picked);
        });
        list_->addSubview(row);
        rows_.push_back(row);
    }
    // The content height covers every row: 10 channels give 520 points to scroll.
    list_->setContentSize({width, channels.size() * RowHeight});
    shownChannels_ = channels.size();
}

void WindowClient::refresh() {
    // Rows are rebuilt only when the number of channels differs from the last build; otherwise the
    // existing rows stay.
    if (client_->channels().size() != shownChannels_) rebuildChannelRows();
    const auto& selected = client_->selectedChannel();
    // With no selection, the name label keeps its previous text.
    if (selected) channelName_->setText(selected->channelName);
    nowPlaying_->setText(client_->nowPlaying().empty() ? std::string("Venter på hva som spilles …")
                                                       : client_->nowPlaying());
    streamState_->setText(client_->streamState());
    bool playing = QDRadioManager::sharedManager().isPlaying();
    playPause_->setTitle(playing ? "Pause" : "Spill av");
    const KRChannelList& channels = client_->channels();
    // The selected channel's row is tinted and every other row set back to white, matched by
    // pointer.
    for (size_t i = 0; i < rows_.size() && i < channels.size(); ++i)
        rows_[i]->setBackgroundColor(channels[i] == selected ? Color::rgba8(0xF3, 0xE0, 0xEC)
                                                             : Color::whiteColor());
}
