/*
 * Keeps the shown element's context and rebuilds the section stack whenever prepareForContext
 * brings a different one, choosing the sections by element type; while locked, the latest context
 * waits until unlock. loadExtendedContent asks the artist service for a song's metadata. The
 * answer reaches showArtistMetadata through a weak pointer and replaces the stack only when no
 * cancel is set and the element is still shown. layoutSections stacks sections_ top to bottom and
 * reports the total height; it runs after every rebuild and whenever a context's
 * contentLoadedBlock fires.
 */
#include "toolbar/KRToolbarInfoPanel.hpp"

#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/ThreadCheck.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "toolbar/sections/KRInfoPanelAudioClipSection.hpp"
#include "toolbar/sections/KRInfoPanelCommercialSection.hpp"
#include "toolbar/sections/KRInfoPanelEditorialSection.hpp"
#include "toolbar/sections/KRInfoPanelHostInfoSection.hpp"
#include "toolbar/sections/KRInfoPanelImagesSection.hpp"
#include "toolbar/sections/KRInfoPanelNameSection.hpp"
#include "toolbar/sections/KRInfoPanelNewsSection.hpp"
#include "toolbar/sections/KRInfoPanelProgramInfoSection.hpp"
#include "toolbar/sections/KRInfoPanelProgressSection.hpp"
#include "toolbar/sections/KRInfoPanelSocialSection.hpp"
#include "toolbar/sections/KRInfoPanelSponsorSection.hpp"
#include "toolbar/sections/KRInfoPanelSpotifySection.hpp"
#include "toolbar/sections/KRInfoPanelTwitterSection.hpp"
#include "toolbar/sections/KRInfoPanelWikiSection.hpp"
#include "toolbar/sections/KRInfoPanelYouTubeSection.hpp"
#include "toolbar/sections/KRTwitterLink.hpp"
#include "ui/Application.hpp"
#include "ui/Screen.hpp"

namespace {

// Makes a section of a kind for context, lets fill set its fields, and builds its content.
template <class Section, class Fill>
std::shared_ptr<Section> made(const std::shared_ptr<KRInfoPanelContext>& context, Fill fill) {
    // fill runs before createContent, so the section builds from the fields set in fill.
    auto section = std::make_shared<Section>(context);
    fill(*section);
    section->createContent();
    return section;
}

template <class Section> std::shared_ptr<Section> made(const std::shared_ptr<KRInfoPanelContext>& context) {
    return made<Section>(context, [](Section&) {});
}

std::shared_ptr<KRInfoPanelYouTubeSection> videoSection(const std::shared_ptr<KRInfoPanelContext>& context,
                                                        const platform::Value& entry) {
    // A social-media entry maps to a video: its Title becomes the title and its Value the URL.
    return made<KRInfoPanelYouTubeSection>(context, [&](KRInfoPanelYouTubeSection& s) {
        KRArtistMetadataYouTube video;
        video.title = entry["Title"].stringOr();
        video.url = entry["Value"].stringOr();
        s.youTube = std::move(video);
    });
}

} // namespace

KRToolbarInfoPanel::KRToolbarInfoPanel(const ui::Rect& frame)
    : View(frame)
    , artistMetadataService_(std::make_unique<KRArtistMetadataService>()) {
    setBackgroundColor(ui::Color::clear());
    sections_.reserve(TypicalSections);
}

KRToolbarInfoPanel::~KRToolbarInfoPanel() = default;

std::shared_ptr<KRToolbarInfoSection>
KRToolbarInfoPanel::addSection(std::shared_ptr<KRToolbarInfoSection> section) {
    // Only records the section; it becomes a subview in layoutSections.
    sections_.push_back(section);
    return section;
}

void KRToolbarInfoPanel::removeAllSections() {
    for (const auto& section : sections_)
        section->removeFromSuperview();
    sections_.clear();
}

void KRToolbarInfoPanel::addNoDataAvailableSection() {
    addSection(
        made<KRInfoPanelNameSection>(context_, [](KRInfoPanelNameSection& s) { s.title = NoDataTitle; }));
}

void KRToolbarInfoPanel::prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    platform::assertMainThread();
    // An equal context changes nothing. A null context never counts as equal, so it leads to a
    // rebuild that ends with the no-data section.
    if (context && context_ && context->equals(*context_)) return;
    // While locked, only the latest context is kept, replacing any earlier one; unlock applies it.
    if (locked_) {
        lockedContext_ = context;
        return;
    }
    prepareForContextInBackground(context);
}

void KRToolbarInfoPanel::prepareForContextInBackground(const std::shared_ptr<KRInfoPanelContext>& context) {
    context_ = context;
    if (context_) {
        std::weak_ptr<KRToolbarInfoPanel> weak = std::static_pointer_cast<KRToolbarInfoPanel>(sharedPtr());
        // Stored on the context as contentLoadedBlock. Whenever it runs, the stack is laid out
        // again, and because of the weak capture it does nothing once the panel is gone.
        context_->contentLoadedBlock = [weak] {
            if (auto self = weak.lock()) self->layoutSections();
        };
    }
    removeAllSections();
    if (context_) {
        // Types are matched exactly and at most one matches. An unknown type adds nothing, so the
        // no-data section follows.
        const std::string& type = context_->elementType;
        if (type == "Music") addMusicSections(*context_);
        if (type == "News") addNewsSections(context_);
        if (type == "Program") addProgramSections(context_);
        if (type == "Editorial") addEditorialSections(context_);
        if (type == "Commercial") addCommercialSections(context_);
        if (type == "Weather" || type == "Traffic") addWeatherOrTrafficSections(context_);
    }
    if (sections_.empty()) addNoDataAvailableSection();
    layoutSections();
}

void KRToolbarInfoPanel::addMusicSections(const KRInfoPanelContext&) {
    // A song starts with its name and progress sections; the artist sections come later from
    // showArtistMetadata.
    addSection(made<KRInfoPanelNameSection>(context_));
    addSection(made<KRInfoPanelProgressSection>(context_));
}

void KRToolbarInfoPanel::addNewsSections(const std::shared_ptr<KRInfoPanelContext>& context) {
    const platform::Value content(context->contentDict);
    addSection(made<KRInfoPanelNameSection>(context));
    // Adds one audio-clip section per mediaContent entry, each titled with programName, then one
    // news section per News entry.
    for (const auto& entry : content["mediaContent"].array())
        addSection(made<KRInfoPanelAudioClipSection>(context, [&](KRInfoPanelAudioClipSection& s) {
            s.content = entry;
            s.title = content["programName"].stringOr();
        }));
    for (const auto& entry : content["News"].array())
        addSection(
            made<KRInfoPanelNewsSection>(context, [&](KRInfoPanelNewsSection& s) { s.content = entry; }));
}

void KRToolbarInfoPanel::addProgramSections(const std::shared_ptr<KRInfoPanelContext>& context) {
    const platform::Value content(context->contentDict);
    // The program-info section appears only when programInfo exists; one host section follows per
    // hostInfo entry.
    if (content.has("programInfo"))
        addSection(made<KRInfoPanelProgramInfoSection>(
            context, [&](KRInfoPanelProgramInfoSection& s) { s.content = content["programInfo"]; }));
    for (const auto& entry : content["hostInfo"].array())
        addSection(made<KRInfoPanelHostInfoSection>(
            context, [&](KRInfoPanelHostInfoSection& s) { s.content = entry; }));
}

void KRToolbarInfoPanel::addEditorialSections(const std::shared_ptr<KRInfoPanelContext>& context) {
    const platform::Value content(context->contentDict);
    const platform::Value& media = content["mediaContent"];
    const platform::Value& info = content["editorialInfo"];
    const bool hasInfo = info.isDictionary();
    // Adds an editorial section showing the chosen pages, or nothing when editorialInfo is not a
    // dictionary; audio clips are added either way.
    auto editorial = [&](bool page0, bool page1) {
        if (!hasInfo) return;
        addSection(made<KRInfoPanelEditorialSection>(context, [&](KRInfoPanelEditorialSection& s) {
            s.content = info;
            s.showPage0 = page0;
            s.showPage1 = page1;
        }));
    };
    // With clips, page 0 goes above them and page 1 below. Without clips, one section shows both
    // pages.
    if (media.size() > 0) {
        editorial(true, false);
        for (const auto& entry : media.array())
            addSection(made<KRInfoPanelAudioClipSection>(
                context, [&](KRInfoPanelAudioClipSection& s) { s.content = entry; }));
        editorial(false, true);
    } else {
        editorial(true, true);
    }
    // A YouTube entry in the editorial info's SocialMediaList adds a video section last.
    if (const platform::Value* video = socialMediaType("YouTube", info.dictionary(), "SocialMediaList"))
        addSection(videoSection(context, *video));
}

void KRToolbarInfoPanel::addCommercialSections(const std::shared_ptr<KRInfoPanelContext>& context) {
    const platform::Value content(context->contentDict);
    for (const auto& entry : content["commercialElements"].array())
        addSection(made<KRInfoPanelCommercialSection>(
            context, [&](KRInfoPanelCommercialSection& s) { s.content = entry; }));
}

void KRToolbarInfoPanel::addWeatherOrTrafficSections(const std::shared_ptr<KRInfoPanelContext>& context) {
    const platform::Value content(context->contentDict);
    addSection(made<KRInfoPanelNameSection>(
        context, [&](KRInfoPanelNameSection& s) { s.title = content["programTitle"].stringOr(); }));
    addSection(
        made<KRInfoPanelSponsorSection>(context, [&](KRInfoPanelSponsorSection& s) { s.content = content; }));
}

void KRToolbarInfoPanel::layoutSections() {
    // Every section leaves the view first and is added again in order, so old and new sections
    // alike end up in sections_ order.
    for (const auto& section : sections_)
        section->removeFromSuperview();
    const double width = frame().width();
    const double extra = ui::isTablet() ? TabletLastSectionExtra : LastSectionExtra;
    double y = 0;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const auto& section = sections_[i];
        // Clipping keeps each section's content inside its own frame, so it does not draw over the
        // next section.
        section->setClipsToBounds(true);
        const double h = section->preferredHeight();
        const bool last = i + 1 == sections_.size();
        // Only the last section gets the extra height, and y does not include it. Heights 100 and
        // 60 on a phone give frames at 0 (100 high) and at 100 (360 high), and the reported height
        // is 160.
        section->setFrame({0, y, width, h + (last ? extra : 0)});
        addSubview(section);
        y += h;
    }
    if (sizeUpdated_) sizeUpdated_(width, y);
}

void KRToolbarInfoPanel::loadExtendedContent() {
    performaDataRequestForContext(context_);
    // The event carries the element type, or no value when there is no context.
    KRAnalytics::eventWithName("openMetaData",
                               context_ ? std::optional(context_->elementType) : std::nullopt);
}

void KRToolbarInfoPanel::lock() {
    locked_ = true;
    // A context waiting from before the lock is dropped, so only contexts that arrive while locked
    // are applied at unlock.
    lockedContext_.reset();
}

void KRToolbarInfoPanel::unlock() {
    if (!locked_) return;
    locked_ = false;
    // Goes through prepareForContext, so a pending context equal to the shown one changes nothing.
    // A null pending context is not applied at all.
    if (lockedContext_) prepareForContext(lockedContext_);
}

void KRToolbarInfoPanel::performaDataRequestForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    // Only songs ask for extended content; other types and a null context do nothing.
    if (context && context->elementType == "Music") performDataRequestForMusicContext(context);
}

void KRToolbarInfoPanel::performDataRequestForMusicContext(
    const std::shared_ptr<KRInfoPanelContext>& context) {
    std::weak_ptr<KRToolbarInfoPanel> weak = std::static_pointer_cast<KRToolbarInfoPanel>(sharedPtr());
    // The request is keyed by the context's MusicId. The completion keeps the requested context,
    // so the answer can be checked against the one shown when it arrives.
    const std::string musicId = platform::Value(context->contentDict)["MusicId"].stringOr();
    artistMetadataService_->requestMetadataForMusicId(
        musicId, [weak, context](std::shared_ptr<KRArtistMetadata> metadata) {
            if (auto self = weak.lock()) self->showArtistMetadata(context, metadata);
        });
}

bool KRToolbarInfoPanel::isCurrent(const std::shared_ptr<KRInfoPanelContext>& requested) const {
    // Compares with equals, not pointer identity, so a new but equal context still counts as
    // current. A null on either side is never current.
    return requested && context_ && requested->equals(*context_);
}

void KRToolbarInfoPanel::showArtistMetadata(const std::shared_ptr<KRInfoPanelContext>& requested,
                                            const std::shared_ptr<KRArtistMetadata>& metadata) {
    // An answer without info sections replaces the stack with the artist name and the no-data
    // section, under the same cancel and currency checks as a full answer.
    if (!metadata || !metadata->hasInfoSections()) {
        if (cancelUpdate()) return;
        if (!isCurrent(requested)) return;
        removeAllSections();
        addSection(made<KRInfoPanelNameSection>(requested));
        addNoDataAvailableSection();
        layoutSections();
        return;
    }
    platform::log("Got artist metadata");
    // The cancel flag is checked before currency; while it is set, no answer changes the stack.
    if (cancelUpdate()) {
        platform::log("Cancelling update...");
        return;
    }
    // The listener moved on to another element while the answer was on its way.
    if (!isCurrent(requested)) {
        platform::log("Dropping artist metadata for an element no longer shown");
        return;
    }
    removeAllSections();
    addArtistSections(requested, *metadata);
    platform::log("----> Metdata shown");
    layoutSections();
}

void KRToolbarInfoPanel::addArtistSections(const std::shared_ptr<KRInfoPanelContext>& requested,
                                           const KRArtistMetadata& metadata) {
    addSection(made<KRInfoPanelNameSection>(requested));
    // The images section is built first so the wiki section can take its wikiImage, but it is
    // added last.
    std::shared_ptr<KRInfoPanelImagesSection> images;
    if (!metadata.googleImages.empty())
        images = made<KRInfoPanelImagesSection>(
            requested, [&](KRInfoPanelImagesSection& s) { s.images = metadata.googleImages; });
    if (!metadata.bio.empty())
        addSection(made<KRInfoPanelWikiSection>(requested, [&](KRInfoPanelWikiSection& s) {
            s.bioText = metadata.bio;
            if (!metadata.bioLink.empty()) s.bioLink = metadata.bioLink;
            if (images) s.imageUrl = images->wikiImage;
        }));
    // context_ equals requested here, since showArtistMetadata has checked it; the Spotify and
    // YouTube entries come from its socialMediaInfo.
    const platform::Dictionary& content = context_->contentDict;
    // Spotify shows only when the system can open the spotify: scheme.
    if (const platform::Value* spotify = socialMediaType("Spotify", content, "socialMediaInfo");
        spotify && ui::Application::shared().canOpenURL("spotify:"))
        addSection(made<KRInfoPanelSpotifySection>(
            requested, [&](KRInfoPanelSpotifySection& s) { s.content = *spotify; }));
    if (const platform::Value* video = socialMediaType("YouTube", content, "socialMediaInfo"))
        addSection(videoSection(requested, *video));
    if (metadata.instagram)
        addSection(made<KRInfoPanelSocialSection>(requested, [&](KRInfoPanelSocialSection& s) {
            s.socialType = KRInfoPanelSocialSection::Instagram;
            s.postText = metadata.instagram->caption;
            if (!metadata.instagram->photoUrl.empty()) s.photoUrl = metadata.instagram->photoUrl;
            // Missing comments become an empty list.
            s.comments = metadata.instagram->comments.value_or(std::vector<KRArtistMetadataComment>{});
            s.likes = metadata.instagram->likes;
        }));
    if (metadata.facebook)
        addSection(made<KRInfoPanelSocialSection>(requested, [&](KRInfoPanelSocialSection& s) {
            s.socialType = KRInfoPanelSocialSection::Facebook;
            s.postText = metadata.facebook->facebookMessage;
            if (!metadata.facebook->photoUrl.empty()) s.photoUrl = metadata.facebook->photoUrl;
            s.comments = metadata.facebook->comments.value_or(std::vector<KRArtistMetadataComment>{});
            s.likes = metadata.facebook->likes;
            if (!metadata.facebook->link.empty()) s.setMoreLinkUrl(metadata.facebook->link);
        }));
    if (!metadata.twitter.empty())
        addSection(made<KRInfoPanelTwitterSection>(requested, [&](KRInfoPanelTwitterSection& s) {
            // The name is shown with a leading @, while the more-link is built from the bare name.
            s.twitterName = "@" + metadata.twitterName;
            s.tweets = metadata.twitter;
            s.setMoreLinkUrl(KRTwitterLink::linkForScreenName(metadata.twitterName));
        }));
    if (images) addSection(images);
}

const platform::Value* KRToolbarInfoPanel::socialMediaType(std::string_view type,
                                                           const platform::Dictionary& dictionary,
                                                           std::string_view key) {
    auto it = dictionary.find(key);
    // A missing key gives null. Entries that are not dictionaries are skipped, and the first
    // matching one wins. The pointer refers into dictionary and is valid only as long as
    // dictionary is.
    if (it == dictionary.end()) return nullptr;
    for (const auto& entry : it->second.array())
        if (entry.isDictionary() && entry["Type"].stringOr() == type) return &entry;
    return nullptr;
}
