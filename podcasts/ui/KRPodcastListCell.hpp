#pragma once
// A row of the podcast browser's lists: title over detail, with a disclosure mark on rows that lead on.

#include "ui/ImageView.hpp"
#include "ui/TableView.hpp"

class KRPodcastListCell : public ui::TableViewCell {
public:
    explicit KRPodcastListCell(const ui::Rect& frame = {});
    std::string className() const override { return "KRPodcastListCell"; }

    void setShowsDisclosure(bool shows);
    bool showsDisclosure() const { return !disclosure_->isHidden(); }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> disclosure_;
};
