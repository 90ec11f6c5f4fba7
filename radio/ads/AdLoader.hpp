#pragma once
// Loads one ad: the request to the ad host, then its image. Main thread; the completion runs on the
// main loop, never inline, and not at all once the loader is cancelled or gone.

#include "net/HttpClient.hpp"
#include "radio/ads/AdRequest.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ads {

class AdLoader : public std::enable_shared_from_this<AdLoader> {
public:
    // An ad, or nothing with the reason ("no fill" when the service had no ad).
    using Completion = std::function<void(std::optional<Ad>, const std::string& error)>;
    // Answers and images are small; a service that takes longer has lost the moment anyway.
    static constexpr double RequestTimeout = 15;
    // Ad pictures are made for 2x screens.
    static constexpr double AdImageScale = 2;

    // adHost: the ad service's base address (the "ad host" setting when empty).
    explicit AdLoader(std::string adHost = {});
    ~AdLoader();

    void load(const AdRequest& request, Completion completion);
    void cancel();

    // Fetches an impression or click address and ignores the answer (http and https only).
    static void ping(const std::string& address);

    // What an ad answer asks for: its addresses, the image's among them, or why there is no ad.
    struct Answer {
        Ad ad;
        std::string imageUrl;
    };
    static std::variant<Answer, std::string> readAnswer(std::string_view body);

private:
    void loadImage(const std::string& imageUrl, Ad ad, ui::PixelSize bound, std::shared_ptr<Completion> done);

    std::shared_ptr<net::HttpClient> client_;
    net::RequestHandle request_;
    unsigned generation_ = 0;
};

} // namespace ads
