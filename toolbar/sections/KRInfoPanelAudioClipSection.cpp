/*
 * Builds one audio clip row and drives its playback: createContent places a play button at the
 * right, a two-line title label at its left and a duration label under the button. Tapping the
 * button calls playTapped, which hands the current isPlaying state to KRClipPlayback::tap and then
 * shows the outcome through showPlaying. The button's block and the player's stop callback both
 * hold only a weak pointer, so neither keeps the section alive; a section that is gone is simply
 * skipped. showPlaying tolerates a missing button, so it can run before createContent.
 */
#include "toolbar/sections/KRInfoPanelAudioClipSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/KRClipPlayback.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/Label.hpp"

namespace {
constexpr int ClipStyle = 42;
} // namespace

void KRInfoPanelAudioClipSection::createContent() {
    const auto& dict = context() ? context()->contentDict : platform::Dictionary{};
    // Only fills title and program when the caller left them unset, so values set before
    // createContent win.
    if (!title) title = sections::textOf(sections::valueOf(dict, "programInfo"), "Name");
    if (!program) program = sections::valueOf(dict, "parentProgramName").asString().value_or("");

    const ui::ImagePtr play = ui::Image::named("mediumPlayBTN");
    const ui::Size button = sections::sizeOf(play);
    const double m = sideMargin();
    const double w = contentSize().width;

    // The button hugs the right margin: with a width of 320, a margin of 10 and a 44-point button,
    // it starts at x 266.
    playButton_ =
        ui::make<UIButtonWithBlock>(ui::Rect(w - m - button.width, 15, button.width, button.height));
    playButton_->setImage(play);
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    playButton_->setActionBlock([weakSelf] {
        if (auto self = std::dynamic_pointer_cast<KRInfoPanelAudioClipSection>(weakSelf.lock()))
            self->playTapped();
    });
    addSubview(playButton_);

    // The clip's own "Title" wins, and the programme title stands in only when that is missing or
    // empty.
    std::string clipTitle = sections::textOf(content, "Title").value_or("");
    if (clipTitle.empty()) clipTitle = title.value_or("");
    // Three margins are subtracted so the label stops one margin short of the button: 320 - 30 -
    // 44 = 246, ending at 256, 10 points before 266.
    auto label = ui::make<ui::Label>(ui::Rect(m, 15, w - 3 * m - button.width, button.height));
    label->setNumberOfLines(2);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setFont(UIFontKovra::fontForElement(ClipStyle));
    label->setText("Spill av lydklipp: " + clipTitle);
    addSubview(label);

    KRClipPlayback::addDurationLabel(*this, content, playButton_->frame(), w);

    // The height counts the 15-point top offset, the button and the bottom margin.
    setContentHeight(button.height + 15 + bottomMargin());
}

void KRInfoPanelAudioClipSection::showPlaying(bool playing) {
    isPlaying = playing;
    if (playButton_) playButton_->setImage(ui::Image::named(playing ? "mediumPauseBTN" : "mediumPlayBTN"));
}

void KRInfoPanelAudioClipSection::playTapped() {
    const std::string url = sections::textOf(content, "Url").value_or("");
    // The player is told the section's title and programme, each as an empty string when unset.
    platform::Dictionary playContext{{"title", title.value_or("")}, {"program", program.value_or("")}};
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    // Called with true when playback stops, which turns the button back to play.
    auto follow = [weakSelf](bool stopped) {
        if (auto self = std::dynamic_pointer_cast<KRInfoPanelAudioClipSection>(weakSelf.lock()))
            self->showPlaying(!stopped);
    };
    // isPlaying tells tap whether this tap should pause or start; the button follows the returned
    // outcome, so a refused start leaves it at play.
    switch (KRClipPlayback::tap(isPlaying, url, std::move(playContext), follow,
                                KRClipPlayback::Log::WhenStarting)) {
    case KRClipPlayback::Outcome::Paused:
    case KRClipPlayback::Outcome::Refused:
        showPlaying(false);
        break;
    case KRClipPlayback::Outcome::Resumed:
    case KRClipPlayback::Outcome::Started:
        showPlaying(true);
        break;
    }
}
