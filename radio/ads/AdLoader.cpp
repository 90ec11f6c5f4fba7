/*
 * Fetches an ad in two steps on one HTTP client. First an ad request returns a JSON answer naming
 * an image, then that image is fetched, decoded off the main loop and handed back there with the
 * ad. Each load cancels the one before and bumps a generation counter that every callback checks,
 * so only the latest load reaches its completion.
 */
#include "radio/ads/AdLoader.hpp"

#include "platform/Dispatch.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/Url.hpp"

namespace ads {

namespace {

// Accepts only http or https addresses with a host, for ad images and pings.
bool isWebAddress(const std::string& address) {
    auto url = platform::Url::parse(address);
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

std::string sizeText(ui::Size size) {
    // Sizes are truncated to whole points: 320.7 by 50 becomes "320x50".
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

} // namespace

AdLoader::AdLoader(std::string adHost) {
    // An empty host falls back to the one in the app settings.
    if (adHost.empty()) adHost = platform::Settings::shared().get(platform::setting::AdHost);
    net::HttpOptions options;
    options.totalTimeout = RequestTimeout;
    client_ = std::make_shared<net::HttpClient>(std::move(adHost), options);
}

AdLoader::~AdLoader() {
    cancel();
}

void AdLoader::cancel() {
    // Bumping the generation drops answers already under way, including a decode that cannot be
    // cancelled.
    ++generation_;
    request_.cancel();
}

void AdLoader::load(const AdRequest& request, Completion completion) {
    cancel();
    auto done = std::make_shared<Completion>(std::move(completion));
    if (request.adUnit.empty()) {
        // Posted rather than called, so the completion never runs inside load itself.
        platform::RunLoop::main().post([done] { (*done)(std::nullopt, "no ad unit"); });
        return;
    }
    platform::Dictionary parameters{{"unit", platform::Value(request.adUnit)},
                                    {"size", platform::Value(sizeText(request.size))}};
    // Extras may add parameters but never replace unit or size.
    for (const auto& [key, value] : request.extras)
        if (key != "unit" && key != "size") parameters.emplace(key, platform::Value(value));
    // The picture is decoded no larger than the view shows it, in pixels of a 2x screen.
    const ui::PixelSize bound{static_cast<int>(request.size.width * AdImageScale),
                              static_cast<int>(request.size.height * AdImageScale)};
    std::weak_ptr<AdLoader> weak = weak_from_this();
    const unsigned generation = generation_;
    // Keeping the handle lets cancel abort the request.
    request_ = client_->get({.url = "ads/request", .parameters = std::move(parameters)},
                            [weak, generation, done, bound](const net::HttpResponse& response) {
                                auto self = weak.lock();
                                if (!self || self->generation_ != generation) return;
                                if (!response.ok()) return (*done)(std::nullopt, response.error);
                                auto answer = readAnswer(response.body);
                                if (auto* why = std::get_if<std::string>(&answer))
                                    return (*done)(std::nullopt, *why);
                                auto& [ad, image] = std::get<Answer>(answer);
                                self->loadImage(image, std::move(ad), bound, done);
                            });
}

std::variant<AdLoader::Answer, std::string> AdLoader::readAnswer(std::string_view body) {
    auto answer = platform::Value::fromJson(body);
    // An empty body, or a parsed answer without a string image entry, means there is no ad to
    // show; text that does not parse is malformed.
    if (body.empty() || (answer && !(*answer)["image"].isString())) return std::string("no fill");
    if (!answer || !answer->isDictionary()) return std::string("malformed ad answer");
    Answer read;
    read.ad.clickUrl = (*answer)["click"].stringOr();
    read.ad.impressionUrl = (*answer)["impression"].stringOr();
    read.imageUrl = (*answer)["image"].stringOr();
    // The image address comes from the server's answer and must be a web address before it is
    // fetched.
    if (!isWebAddress(read.imageUrl)) return std::string("ad image address refused");
    return read;
}

void AdLoader::loadImage(const std::string& imageUrl, Ad ad, ui::PixelSize bound,
                         std::shared_ptr<Completion> done) {
    std::weak_ptr<AdLoader> weak = weak_from_this();
    const unsigned generation = generation_;
    // The image request takes request_'s place, so cancel now aborts the image fetch.
    request_ = client_->get({.url = imageUrl}, [weak, generation, done, ad, bound,
                                                imageUrl](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        // A response without data fails with the server error, or with "empty ad image" when the
        // status was fine.
        if (!response.hasData())
            return (*done)(std::nullopt, response.ok() ? "empty ad image" : response.error);
        // Decoding stays off the main loop; the result comes back to it.
        platform::dispatchBackground([weak, generation, done, ad, bound, imageUrl,
                                      body = response.body]() mutable {
            ad.image = ui::Image::decode(std::string_view(body), AdImageScale, bound);
            platform::RunLoop::main().post([weak, generation, done, imageUrl, ad = std::move(ad)] {
                auto owner = weak.lock();
                // Checked again on the main loop: a load started while decoding makes this result
                // stale.
                if (!owner || owner->generation_ != generation) return;
                if (!ad.image)
                    return (*done)(std::nullopt,
                                   "ad image " + platform::loggableAddress(imageUrl) + " does not decode");
                (*done)(ad, {});
            });
        });
    });
}

void AdLoader::ping(const std::string& address) {
    if (!isWebAddress(address)) return;
    // One static client serves every ping, so a ping does not depend on any loader staying alive;
    // failures are only logged.
    static auto client = std::make_shared<net::HttpClient>();
    client->get({.url = address, .timeout = RequestTimeout}, [](const net::HttpResponse& response) {
        if (!response.ok()) platform::log("Ads: " + response.error);
    });
}

} // namespace ads
