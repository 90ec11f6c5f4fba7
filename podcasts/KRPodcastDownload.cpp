#include "podcasts/KRPodcastDownload.hpp"

#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"

#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

std::int64_t KRPodcastDownload::sizeLimit() {
    const std::string text = platform::Settings::shared().get(platform::setting::EpisodeDownloadLimit);
    std::int64_t mebibytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
    if (error != std::errc() || end != text.data() + text.size()) {
        platform::logf("Setting \"%s\" is no whole number; episode downloads keep the %lld MiB limit",
                       std::string(platform::setting::EpisodeDownloadLimit).c_str(),
                       static_cast<long long>(DefaultSizeLimit / Mebibyte));
        return DefaultSizeLimit;
    }
    if (mebibytes <= 0) return -1;
    return mebibytes > std::numeric_limits<std::int64_t>::max() / Mebibyte ? -1 : mebibytes * Mebibyte;
}

void KRPodcastDownload::beginDownload() {
    platform::assertMainThread();
    if (transfer_) return;
    std::error_code ignored; // a folder that cannot be made shows as a failed transfer
    std::filesystem::create_directories(std::filesystem::path(targetPath).parent_path(), ignored);
    // An episode's address may be relative to the broadcaster's web host. The transfer's own rule
    // (http and https only) applies to the address that results; an episode without one stays without.
    const std::string address =
        remoteUrl.empty()
            ? remoteUrl
            : platform::resolveUrl(platform::Settings::shared().get(platform::setting::WebHost), remoteUrl);
    transfer_ = std::make_unique<net::FileDownload>(address, targetPath);
    transfer_->setMaxBytes(sizeLimit());
    platform::logf("Downloading to %s", targetPath.c_str());
    // The download object outlives its transfer: the transfer is its member and calls nothing once gone.
    transfer_->setProgress([this](std::int64_t received, std::int64_t announced) {
        // Without an announced length there is no fraction to show; it stays where it was.
        if (announced <= 0) return;
        progress = static_cast<float>(static_cast<double>(received) / static_cast<double>(announced));
        if (auto block = progressBlock) block(progress);
    });
    transfer_->setBeforeReplace([this] {
        if (!listBlock) return;
        // Listed as the finished download it is about to be; a move that then fails leaves an entry
        // whose file is missing, which the next reading drops.
        complete = true;
        listBlock();
        complete = false;
    });
    transfer_->setSuccess([this] { finished(true, {}); });
    transfer_->setFailure([this](const std::string& error) { finished(false, error); });
    transfer_->start();
}

void KRPodcastDownload::finished(bool succeeded, const std::string& error) {
    platform::assertMainThread();
    if (succeeded) {
        platform::log("Download successful");
        complete = true;
        progress = 1.0f;
    } else {
        platform::logf("Download failed: %s", error.c_str());
    }
    // The blocks are let go before the outcome is told: the success block may hold the last
    // reference to the service that owns this download, so nothing of it is touched after the call.
    progressBlock = nullptr;
    listBlock = nullptr;
    auto block = std::move(successBlock);
    successBlock = nullptr;
    if (block) block(succeeded);
}
