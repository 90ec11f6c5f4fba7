#pragma once
// The toolbar's podcast panel: hosts a podcast browser for the channel of the current context,
// follows channel changes, selects the browser's page on request and passes the browser's size and
// close requests on to the toolbar. The browser is made once, by prepareForContext; the panel holds
// it and is held by nothing the browser keeps (its blocks hold the panel weakly). Main thread only.

#include "podcasts/ui/KRPodcastViewController.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "ui/View.hpp"

#include <functional>
#include <memory>

class KRToolbarPodcastView : public ui::View {
public:
    using SizeUpdatedBlock = std::function<void(float width, float height)>;
    using RequestCloseBlock = std::function<void()>;

    // The height the panel first reports (tablets: screens at least 768 points high).
    static constexpr float ContentHeight = 520, TabletContentHeight = 960;

    explicit KRToolbarPodcastView(const ui::Rect& frame);
    std::string className() const override { return "KRToolbarPodcastView"; }

    void setSizeUpdated(SizeUpdatedBlock block) { sizeUpdated_ = std::move(block); }
    void setRequestCloseBlock(RequestCloseBlock block) { requestCloseBlock_ = std::move(block); }
    const std::shared_ptr<KRPodcastViewController>& podcastViewController() const {
        return podcastViewController_;
    }

    // A null context has no channel: station 0, which has no podcasts.
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context);
    void updateWithContext(const std::shared_ptr<KRInfoPanelContext>& context);
    // 0 programmes, 1 recent episodes, 2 downloads.
    void setPage(int page);

private:
    std::shared_ptr<KRPodcastViewController> podcastViewController_;
    SizeUpdatedBlock sizeUpdated_;
    RequestCloseBlock requestCloseBlock_;
};
