/*
 * Registers with the layout loader one factory for each class name the main screens' layout files
 * use. Most views are built through their fromLayout with an empty frame, so they come with the
 * subviews their layouts expect. The two popup collection views are made plain.
 * KRUI3ViewController::loadView calls this before it loads the drawer layout.
 */
#include "mainscreen/drawer/MainScreenLayouts.hpp"

#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRPopupContentCollectionView.hpp"
#include "mainscreen/popup/KRPopupContentView.hpp"
#include "mainscreen/popup/KRPopupTitleCollectionView.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "ui/LayoutLoader.hpp"

void registerMainScreenLayoutClasses() {
    ui::LayoutLoader::registerClass("KRWallpaperView", [] { return KRWallpaperView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRContentContainerView",
                                    [] { return KRContentContainerView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRContentTitleView", [] { return KRContentTitleView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRTimelineContainerView",
                                    [] { return KRTimelineContainerView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRMetadataBottomView",
                                    [] { return KRMetadataBottomView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRPopupTitleCollectionView",
                                    [] { return ui::make<KRPopupTitleCollectionView>(); });
    ui::LayoutLoader::registerClass("KRPopupContentCollectionView",
                                    [] { return ui::make<KRPopupContentCollectionView>(); });
    ui::LayoutLoader::registerClass("KRPopupContentView", [] { return KRPopupContentView::fromLayout({}); });
}
