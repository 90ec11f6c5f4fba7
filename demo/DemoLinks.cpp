/*
 * Builds every announced address by appending a fixed path to one of the stored bases; all paths
 * except the popup pages' hang off base_, and popupPage swaps base_ for the pages' base.
 */
#include "demo/DemoLinks.hpp"

namespace demo {

// pagesBase_ can copy base_ here because base_ is declared, and so initialised, first; an empty
// pagesBase means the popup pages share the main base.
DemoLinks::DemoLinks(std::string base, std::string clipExtension, std::string pagesBase,
                     std::string partnerBase)
    : base_(std::move(base))
    , pagesBase_(pagesBase.empty() ? base_ : std::move(pagesBase))
    , partnerBase_(std::move(partnerBase))
    , clipExtension_(std::move(clipExtension)) {}

std::string DemoLinks::artwork(std::string_view kind, std::string_view name, int width, int height,
                               std::string_view ext) const {
    return base_ + "demo/artwork/" + std::string(kind) + "/" + std::string(name) + "_" +
           std::to_string(width) + "x" + std::to_string(height) + "." + std::string(ext);
}

std::string DemoLinks::page(std::string_view kind, std::string_view name) const {
    return base_ + "demo/pages/" + std::string(kind) + "/" + std::string(name) + ".html";
}

std::string DemoLinks::popupPage(std::string_view kind, std::string_view name) const {
    return pagesBase_ + page(kind, name).substr(base_.size());
}

std::string DemoLinks::audio(std::string_view name) const {
    return base_ + "demo/audio/" + std::string(name) + "." + clipExtension_;
}

std::string DemoLinks::episode(std::string_view name) const {
    return base_ + "demo/episodes/" + std::string(name) + "." + clipExtension_;
}

std::string DemoLinks::stream(std::string_view channelSlug, std::string_view ext) const {
    return base_ + "live/" + std::string(channelSlug) + "." + std::string(ext);
}

} // namespace demo
