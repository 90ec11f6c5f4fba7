#pragma once
// A label that opens its link when a touch on it ends.

#include "ui/Label.hpp"

#include <optional>
#include <string>

class UILabelWithLink : public ui::Label {
public:
    explicit UILabelWithLink(const ui::Rect& frame = {});
    std::string className() const override { return "UILabelWithLink"; }

    const std::optional<std::string>& link() const { return link_; }
    void setLink(std::optional<std::string> link) { link_ = std::move(link); }

    void touchesEnded(const ui::Touch& touch) override;
    void describe(std::string& out) const override;

private:
    std::optional<std::string> link_;
};
