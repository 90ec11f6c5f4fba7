#pragma once
// One tab of the toolbar: an icon over its title, grey when unselected and white when selected.
// A tap that ends runs onTap. Main thread only.

#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KRToolbarButtonView : public ui::View {
public:
    // Icon top and title height; tablets double them.
    static constexpr double IconTop = 16, TitleHeight = 20;
    // Title styles and the unselected title's grey.
    static constexpr int SelectedStyle = 51, UnselectedStyle = 52;
    static constexpr double UnselectedWhite = 0.733;

    explicit KRToolbarButtonView(const ui::Rect& frame = {});
    std::string className() const override { return "KRToolbarButtonView"; }

    // The icon's name without its "Grey"/"White" (tablets: "Greyipad"/"Whiteipad") suffix.
    void configureWithImageName(const std::string& imageName, const std::string& title);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

    const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::GestureRecognizer>& tapRecognizer() const { return tap_; }

    void touchesBegan(const ui::Touch& touch) override;

private:
    void tapped(ui::GestureRecognizer& recognizer);

    ui::ImagePtr greyImage_;
    ui::ImagePtr whiteImage_;
    std::shared_ptr<ui::ImageView> iconImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::GestureRecognizer> tap_;
    std::shared_ptr<ui::GestureRecognizerDelegate> tapDelegate_;
    std::function<void()> onTap_;
    bool selected_ = false;
};
