/*
 * Shows a spinner in the middle of the root while a timeline loads and keeps the covered views at
 * alpha zero until reveal removes it. The indicator's presence is the loading state, so a repeated
 * show or reveal does nothing.
 */
#include "mainscreen/classic/KRClassicLoadingCover.hpp"

namespace {

constexpr double IndicatorSize = 80;

} // namespace

KRClassicLoadingCover::KRClassicLoadingCover(ui::ViewPtr root)
    : root_(std::move(root)) {}

void KRClassicLoadingCover::cover(const ui::ViewPtr& view) {
    if (!view) return;
    covered_.push_back(view);
    // A view that joins during loading hides at once, so it cannot show through under the spinner.
    if (indicator_) view->setAlpha(0);
}

void KRClassicLoadingCover::setCoveredAlpha(double alpha) {
    for (const auto& view : covered_)
        view->setAlpha(alpha);
}

void KRClassicLoadingCover::show(bool lightContent) {
    if (indicator_) return;
    indicator_ = ui::make<ui::ActivityIndicator>(lightContent ? ui::ActivityIndicatorStyle::Gray
                                                              : ui::ActivityIndicatorStyle::WhiteLarge);
    indicator_->setFrame({0, 0, IndicatorSize, IndicatorSize});
    indicator_->setCenter(root_->bounds().center());
    root_->addSubview(indicator_);
    indicator_->startAnimating();
    setCoveredAlpha(0);
}

void KRClassicLoadingCover::reveal() {
    if (!indicator_) return;
    indicator_->stopAnimating();
    indicator_->removeFromSuperview();
    // Dropping the indicator ends the loading state, so the next show builds a fresh spinner.
    indicator_.reset();
    setCoveredAlpha(1);
}
