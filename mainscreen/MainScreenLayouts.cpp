/*
 * Registers five main-screen view classes with the layout loader under their own class names. Each
 * is paired with a factory that builds a fresh view through its fromLayout, called with an empty
 * argument.
 */
#include "mainscreen/MainScreenLayouts.hpp"

#include "mainscreen/drawer/KRMetadataBottomView.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "ui/LayoutLoader.hpp"

// Each call binds a name to a lambda, so a view is built each time the loader asks for that name,
// not here.
void registerMainScreenLayoutClasses() {
    ui::LayoutLoader::registerClass("KRWallpaperView", [] { return KRWallpaperView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRContentContainerView",
                                    [] { return KRContentContainerView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRContentTitleView", [] { return KRContentTitleView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRTimelineContainerView",
                                    [] { return KRTimelineContainerView::fromLayout({}); });
    ui::LayoutLoader::registerClass("KRMetadataBottomView",
                                    [] { return KRMetadataBottomView::fromLayout({}); });
}
