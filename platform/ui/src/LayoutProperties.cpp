/*
 * Validates and applies a single layout property to a view. `applyProperty` picks the property by
 * name and checks the JSON value's kind, then calls the matching setter, using `dynamic_cast` to
 * reach setters that only some view classes have. It returns an empty string on success and a
 * readable problem otherwise, which the loader reports with the element's location. Name tables
 * map text to content modes, text alignments and autoresizing bits through a linear lookup.
 * Colours come from hex text, and "style" is passed to the handler installed on `LayoutLoader`.
 */
#include "LayoutProperties.hpp"

#include "ui/Button.hpp"
#include "ui/Image.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/TextField.hpp"

#include <array>
#include <utility>

namespace ui::layout {

namespace {

// Takes an optional '#', then exactly 6 or 8 hex digits, read as byte pairs; alpha is 255 when
// only 6 are given. For example, "#FF8000" gives rgba8(255, 128, 0, 255), and "#FF800080" gives
// alpha 128.
std::optional<Color> hexColor(const std::string& text) {
    std::string digits = text.starts_with("#") ? text.substr(1) : text;
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    auto byte = [&](size_t at) { return std::stoi(digits.substr(at, 2), nullptr, 16); };
    return Color::rgba8(byte(0), byte(2), byte(4), digits.size() == 8 ? byte(6) : 255);
}

// Linear scan with an exact, case-sensitive match; an unknown name gives nullopt.
template <class T, size_t N>
std::optional<T> named(const std::array<std::pair<const char*, T>, N>& table, const std::string& name) {
    for (const auto& [key, value] : table)
        if (name == key) return value;
    return std::nullopt;
}

// "left", "center" and "right" also appear in `Alignments`, but each table is consulted only for
// its own property, so the names do not clash.
constexpr std::array<std::pair<const char*, ContentMode>, 13> ContentModes{{
    {"scaleToFill", ContentMode::ScaleToFill},
    {"aspectFit", ContentMode::AspectFit},
    {"aspectFill", ContentMode::AspectFill},
    {"redraw", ContentMode::Redraw},
    {"center", ContentMode::Center},
    {"top", ContentMode::Top},
    {"bottom", ContentMode::Bottom},
    {"left", ContentMode::Left},
    {"right", ContentMode::Right},
    {"topLeft", ContentMode::TopLeft},
    {"topRight", ContentMode::TopRight},
    {"bottomLeft", ContentMode::BottomLeft},
    {"bottomRight", ContentMode::BottomRight},
}};

constexpr std::array<std::pair<const char*, TextAlignment>, 4> Alignments{{
    {"left", TextAlignment::Left},
    {"center", TextAlignment::Center},
    {"right", TextAlignment::Right},
    {"justified", TextAlignment::Justified},
}};

constexpr std::array<std::pair<const char*, unsigned>, 6> AutoresizingNames{{
    {"flexibleLeftMargin", FlexibleLeftMargin},
    {"flexibleWidth", FlexibleWidth},
    {"flexibleRightMargin", FlexibleRightMargin},
    {"flexibleTopMargin", FlexibleTopMargin},
    {"flexibleHeight", FlexibleHeight},
    {"flexibleBottomMargin", FlexibleBottomMargin},
}};

// The image is looked up before the view type is checked, so a missing image is reported even on a
// view that cannot show one.
std::string applyImage(View& view, const std::string& name) {
    auto image = Image::named(name);
    if (!image) return "no image named \"" + name + "\"";
    if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
        imageView->setImage(image);
        return {};
    }
    if (auto* button = dynamic_cast<Button*>(&view)) {
        button->setImage(image);
        return {};
    }
    return "\"image\" needs an ImageView or a Button";
}

// Label is tried first, then Button (title), then an editable text; a view matching none of them
// gets the error text.
std::string applyText(View& view, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(&view)) {
        label->setText(text);
        return {};
    }
    if (auto* button = dynamic_cast<Button*>(&view)) {
        button->setTitle(text);
        return {};
    }
    if (auto* editable = dynamic_cast<EditableText*>(&view)) {
        editable->setText(text);
        return {};
    }
    return "\"text\" needs a Label, a Button or an editable text";
}

std::string applyTextColor(View& view, const Color& color) {
    if (auto* label = dynamic_cast<Label*>(&view)) {
        label->setTextColor(color);
        return {};
    }
    if (auto* button = dynamic_cast<Button*>(&view)) {
        button->setTitleColor(color);
        return {};
    }
    if (auto* editable = dynamic_cast<EditableText*>(&view)) {
        editable->setTextColor(color);
        return {};
    }
    return "\"textColor\" needs a Label, a Button or an editable text";
}

} // namespace

// Resets the mask, then ORs in one bit per name, so a repeated name is harmless. For example,
// ["flexibleWidth", "flexibleHeight"] gives FlexibleWidth | FlexibleHeight. After an error the
// mask holds partial bits, but the loader refuses the element without using it.
std::string autoresizingMask(const platform::Value& names, unsigned& mask) {
    if (!names.isArray()) return "\"autoresizing\" must be a list of names";
    mask = 0;
    for (const auto& name : names.array()) {
        auto bit = named(AutoresizingNames, name.stringOr());
        if (!bit) return "unknown autoresizing \"" + name.stringOr() + "\"";
        mask |= *bit;
    }
    return {};
}

// The branches are ordered by the value kind they need. Colours need hex text, alpha a number, the
// three flags a Bool, and tag an Integer. Every property below them needs a String.
std::string applyProperty(View& view, const std::string& name, const platform::Value& value) {
    const auto text = value.asString();
    if (name == "backgroundColor" || name == "textColor") {
        auto color = text ? hexColor(*text) : std::nullopt;
        if (!color) return "\"" + name + "\" must be \"#RRGGBB\" or \"#RRGGBBAA\"";
        if (name == "textColor") return applyTextColor(view, *color);
        view.setBackgroundColor(*color);
        return {};
    }
    if (name == "alpha") {
        if (!value.asDouble()) return "\"alpha\" must be a number";
        view.setAlpha(*value.asDouble());
        return {};
    }
    if (name == "hidden" || name == "clipsToBounds" || name == "userInteractionEnabled") {
        if (value.kind() != platform::Value::Kind::Bool) return "\"" + name + "\" must be true or false";
        const bool on = value.boolOr();
        if (name == "hidden") view.setHidden(on);
        if (name == "clipsToBounds") view.setClipsToBounds(on);
        if (name == "userInteractionEnabled") view.setUserInteractionEnabled(on);
        return {};
    }
    if (name == "tag") {
        if (value.kind() != platform::Value::Kind::Integer) return "\"tag\" must be a whole number";
        // The integer is narrowed to int without a range check.
        view.setTag(static_cast<int>(value.integerOr()));
        return {};
    }
    if (!text || value.kind() != platform::Value::Kind::String) return "\"" + name + "\" must be a text";
    if (name == "image") return applyImage(view, *text);
    if (name == "text") return applyText(view, *text);
    if (name == "placeholder") {
        auto* editable = dynamic_cast<EditableText*>(&view);
        if (!editable) return "\"placeholder\" needs a TextField or a TextView";
        editable->setPlaceholder(*text);
        return {};
    }
    if (name == "contentMode") {
        auto mode = named(ContentModes, *text);
        if (!mode) return "unknown content mode \"" + *text + "\"";
        view.setContentMode(*mode);
        return {};
    }
    if (name == "textAlignment") {
        auto* label = dynamic_cast<Label*>(&view);
        auto alignment = named(Alignments, *text);
        // One message covers both a non-Label view and an unknown alignment name.
        if (!label || !alignment)
            return "\"textAlignment\" needs a Label and left, center, right or justified";
        label->setTextAlignment(*alignment);
        return {};
    }
    if (name == "style") {
        const auto& handler = LayoutLoader::styleHandler();
        // Refused when no handler is installed or when the handler returns false for this view and
        // name.
        if (!handler || !handler(view, *text)) return "unknown style \"" + *text + "\"";
        return {};
    }
    return "unknown property \"" + name + "\"";
}

} // namespace ui::layout
