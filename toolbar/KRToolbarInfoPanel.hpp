#pragma once
// The "Radio" tab: the details of one timeline element as a vertical stack of sections whose kinds
// and order follow from the element's type. A song first shows its artist and a spinner; once the
// listener opens the panel, the artist-metadata answer replaces them with the artist's sections.
//
// Every call, the artist answer and the layout run on the main thread, so the shown context needs
// no lock; cancelUpdate alone may be set from any thread. An answer is shown only while the element
// it was asked for is still the one shown: a late answer for an earlier song never replaces a newer
// element's stack.

#include "platform/Value.hpp"
#include "toolbar/KRToolbarPanel.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KRArtistMetadata;
class KRArtistMetadataService;
class KRInfoPanelContext;
class KRToolbarInfoSection;

class KRToolbarInfoPanel : public ui::View, public KRToolbarPanel {
public:
    // Extra height of the last section, so that its white runs on below the stack.
    static constexpr double LastSectionExtra = 300, TabletLastSectionExtra = 600;
    static constexpr const char* NoDataTitle = "Ingen informasjon tilgjengelig";
    // Room for a typical stack.
    static constexpr size_t TypicalSections = 8;

    explicit KRToolbarInfoPanel(const ui::Rect& frame = {});
    ~KRToolbarInfoPanel() override;
    std::string className() const override { return "KRToolbarInfoPanel"; }

    ui::ViewPtr panelView() override { return sharedPtr(); }
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void setSizeUpdated(SizeUpdated block) override { sizeUpdated_ = std::move(block); }

    // The listener opened the panel (or a new element arrived while it is open): asks the artist
    // service for a song, and counts the opening.
    void loadExtendedContent();
    void lock();
    void unlock();
    bool locked() const { return locked_; }
    void setCancelUpdate(bool cancel) { cancelUpdate_.store(cancel); }
    bool cancelUpdate() const { return cancelUpdate_.load(); }

    const std::vector<std::shared_ptr<KRToolbarInfoSection>>& sections() const { return sections_; }
    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }
    const std::shared_ptr<KRInfoPanelContext>& lockedContext() const { return lockedContext_; }

    // The first entry of dictionary[key] whose "Type" is type; null when there is none.
    static const platform::Value*
    socialMediaType(std::string_view type, const platform::Dictionary& dictionary, std::string_view key);
    // Shows an artist answer for context (the service's completion; tests call it directly).
    void showArtistMetadata(const std::shared_ptr<KRInfoPanelContext>& requested,
                            const std::shared_ptr<KRArtistMetadata>& metadata);
    void layoutSections();

private:
    std::shared_ptr<KRToolbarInfoSection> addSection(std::shared_ptr<KRToolbarInfoSection> section);
    void removeAllSections();
    void addNoDataAvailableSection();
    void prepareForContextInBackground(const std::shared_ptr<KRInfoPanelContext>& context);
    void addMusicSections(const KRInfoPanelContext& context);
    void addNewsSections(const std::shared_ptr<KRInfoPanelContext>& context);
    void addProgramSections(const std::shared_ptr<KRInfoPanelContext>& context);
    void addEditorialSections(const std::shared_ptr<KRInfoPanelContext>& context);
    void addCommercialSections(const std::shared_ptr<KRInfoPanelContext>& context);
    void addWeatherOrTrafficSections(const std::shared_ptr<KRInfoPanelContext>& context);
    void addArtistSections(const std::shared_ptr<KRInfoPanelContext>& requested,
                           const KRArtistMetadata& metadata);
    void performaDataRequestForContext(const std::shared_ptr<KRInfoPanelContext>& context);
    void performDataRequestForMusicContext(const std::shared_ptr<KRInfoPanelContext>& context);
    // Whether requested still describes the element shown.
    bool isCurrent(const std::shared_ptr<KRInfoPanelContext>& requested) const;

    std::vector<std::shared_ptr<KRToolbarInfoSection>> sections_;
    std::shared_ptr<KRInfoPanelContext> context_;
    std::shared_ptr<KRInfoPanelContext> lockedContext_;
    bool locked_ = false;
    std::unique_ptr<KRArtistMetadataService> artistMetadataService_;
    std::atomic<bool> cancelUpdate_{false};
    SizeUpdated sizeUpdated_;
};
