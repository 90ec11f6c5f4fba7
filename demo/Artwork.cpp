/*
 * Serves generated artwork for paths of the form kind/name_WxH.format. ArtworkRequest::parse
 * checks the path and its sizes, describe maps the kind and name to a style, titles and a colour
 * seed, and Artwork::image paints the result and caches it by its normalized path under a mutex.
 */
#include "demo/Artwork.hpp"

#include "demo/ArtworkPainter.hpp"
#include "demo/DemoData.hpp"
#include "demo/DemoNames.hpp"

#include <charconv>

namespace demo {

namespace {

// Both sides must lie in 16..2048 inclusive.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 2048;

// The whole text must be decimal digits. "64a", "" and "+64" are rejected, and so are values out
// of int range.
std::optional<int> side(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < kMinSide || value > kMaxSide)
        return std::nullopt;
    return value;
}

// Matches either the exact slug or the slug followed by a hyphen, so for slug "pop" the name
// "pop-morning" matches but "popular" does not. The first matching channel wins.
const Channel* channelOf(std::string_view name) {
    for (const auto& c : channels())
        if (name == c.slug || name.starts_with(c.slug + "-")) return &c;
    return nullptr;
}

// The seed hashes kind and name, so the same request always paints the same image. Logos and
// drawer rows reseed on the channel slug so they share a channel's colour.
std::optional<ArtworkSpec> describe(const ArtworkRequest& r) {
    ArtworkSpec spec;
    spec.seed = stableHash(r.kind + "/" + r.name);
    spec.width = r.width;
    spec.height = r.height;
    spec.png = r.format == "png";
    const Channel* channel = channelOf(r.name);
    if (r.kind == "cover") {
        const Song* song = songByMusicId(r.name);
        if (!song) return std::nullopt;
        spec.style = ArtworkStyle::Cover;
        spec.title = song->title;
        spec.subtitle = artists()[static_cast<size_t>(song->artist)].name;
    } else if (r.kind == "host") {
        spec.style = ArtworkStyle::Portrait;
        spec.title = readableName(r.name);
        for (const auto& host : hosts())
            if (host.slug == r.name) spec.title = host.name;
    } else if (r.kind == "logo") {
        spec.style = ArtworkStyle::Logo;
        spec.title = "SKORA";
        // The text after the first space is used: "Skora Pop" gives "Pop". With no space, npos + 1
        // wraps to 0 and the whole name is kept.
        spec.subtitle = channel ? channel->name.substr(channel->name.find(' ') + 1) : readableName(r.name);
        spec.seed = stableHash(channel ? channel->slug : r.name);
    } else if (r.kind == "drawer") {
        if (!channel) return std::nullopt;
        spec.style = ArtworkStyle::DrawerRow;
        spec.title = "SKORA";
        spec.subtitle = channel->name.substr(channel->name.find(' ') + 1);
        spec.seed = stableHash(channel->slug); // the badge takes the channel logo's colour
    } else if (r.kind == "sponsor") {
        spec.style = ArtworkStyle::Logo;
        spec.title = readableName(r.name);
    } else if (r.kind == "wallpaper") {
        spec.style = ArtworkStyle::Wallpaper;
    } else if (r.kind == "weather") {
        spec.style = ArtworkStyle::Weather;
        spec.title = "Været";
    } else if (r.kind == "programme" || r.kind == "podcast" || r.kind == "editorial" || r.kind == "news" ||
               r.kind == "artist" || r.kind == "video" || r.kind == "commercial" || r.kind == "ad") {
        spec.style = ArtworkStyle::Card;
        spec.title = readableName(r.name);
        // For a name under a channel, this subtitle is replaced by the channel's name below.
        if (r.kind == "ad") spec.subtitle = "Annonse";
        if (channel) {
            spec.subtitle = channel->name;
            spec.title = readableName(
                std::string_view(r.name).substr(std::min(r.name.size(), channel->slug.size() + 1)));
            for (const auto& p : channel->programmes)
                if (r.name == channel->slug + "-" + p.slug) spec.title = p.name;
            if (spec.title.empty()) spec.title = channel->name;
        }
    } else {
        return std::nullopt;
    }
    return spec;
}

} // namespace

// The first '/' and the last '_', 'x' and '.' split the path, and they must appear in that order.
// "cover/abc_640x480.jpg" gives kind "cover", name "abc", 640 by 480, jpg.
std::optional<ArtworkRequest> ArtworkRequest::parse(std::string_view path) {
    auto slash = path.find('/');
    auto underscore = path.rfind('_');
    auto x = path.rfind('x');
    auto dot = path.rfind('.');
    if (slash == std::string_view::npos || underscore == std::string_view::npos ||
        dot == std::string_view::npos || x == std::string_view::npos ||
        !(slash < underscore && underscore < x && x < dot))
        return std::nullopt;
    ArtworkRequest r;
    r.kind = std::string(path.substr(0, slash));
    r.name = std::string(path.substr(slash + 1, underscore - slash - 1));
    r.format = std::string(path.substr(dot + 1));
    auto w = side(path.substr(underscore + 1, x - underscore - 1));
    auto h = side(path.substr(x + 1, dot - x - 1));
    if (!isSlug(r.kind) || !isSlug(r.name) || !w || !h || (r.format != "jpg" && r.format != "png"))
        return std::nullopt;
    r.width = *w;
    r.height = *h;
    return r;
}

// The key is rebuilt from the parsed fields. The lock is held while painting, so paints run one at
// a time. A request that cannot be described or paints no bytes returns null and is not cached.
std::shared_ptr<const std::vector<std::uint8_t>> Artwork::image(const ArtworkRequest& request) {
    std::string key = request.kind + "/" + request.name + "_" + std::to_string(request.width) + "x" +
                      std::to_string(request.height) + "." + request.format;
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto spec = describe(request);
    if (!spec) return nullptr;
    auto bytes = paintArtwork(*spec);
    if (bytes.empty()) return nullptr;
    // The limit grows with the number of channels. At the limit the whole cache is emptied, while
    // pointers already returned stay valid.
    if (cache_.size() >= kMaxCached + kCachedPerChannel * channels().size()) cache_.clear();
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    cache_.emplace(std::move(key), shared);
    return shared;
}

} // namespace demo
