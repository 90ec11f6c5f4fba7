#pragma once
// The drawer screen's view tree as its "drawer" layout file makes it: weak outlets (the tree holds
// the views). The screen owns them; its collaborators read them through a reference, since the
// screen outlives every one of them. Main thread only.

#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRPopupContentView.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "ui/BlurView.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"

#include <memory>
#include <vector>

struct KRDrawerOutlets {
    std::weak_ptr<KRWallpaperView> wallpaperView;
    std::weak_ptr<ui::ImageView> channelImageView;
    std::weak_ptr<ui::ImageView> drawerOpenImage;
    std::weak_ptr<ui::View> channelButtonContainer;
    std::weak_ptr<KRContentTitleView> channelTitleView;
    std::weak_ptr<KRContentContainerView> contentContainer;
    std::weak_ptr<KRTimelineContainerView> timelineContainer;
    std::weak_ptr<ui::Button> pauseButton;
    std::weak_ptr<KRPopupContentView> popupContentView;
    std::weak_ptr<ui::View> channelControllerView;
    std::weak_ptr<ui::BlurView> blurView;
    std::weak_ptr<ui::ImageView> overlayImage;

    // The popup's bottom bar: the drawer's now-playing view.
    std::shared_ptr<KRMetadataBottomView> bottomBar() const {
        auto popup = popupContentView.lock();
        return popup ? popup->bottomBar() : nullptr;
    }

    // What an open popup fades out and the drawer dims: the logo, the top buttons, the thumbnail
    // strip, the titles and the play button (those still in the tree).
    std::vector<ui::ViewPtr> pageControls() const {
        std::vector<ui::ViewPtr> views;
        for (ui::ViewPtr view : {ui::ViewPtr(channelImageView.lock()), channelButtonContainer.lock(),
                                 ui::ViewPtr(timelineContainer.lock()), ui::ViewPtr(channelTitleView.lock()),
                                 ui::ViewPtr(pauseButton.lock())})
            if (view) views.push_back(std::move(view));
        return views;
    }

    // The drawer dims the whole page behind it: the pages and the controls.
    void setMainPageAlpha(double alpha) const {
        if (auto pages = contentContainer.lock()) pages->setAlpha(alpha);
        for (const auto& view : pageControls())
            view->setAlpha(alpha);
    }
};
