/*
 * Builds the artist-metadata JSON for a song's music id. It looks up the song, takes its artist,
 * and fills biography, video, gallery and social-media posts with URLs from DemoLinks and post
 * dates set a few hours before `now`.
 */
#include "demo/ArtistDocument.hpp"

#include "demo/DemoData.hpp"
#include "demo/DemoTime.hpp"

namespace demo {

using nlohmann::json;

namespace {

// The same two fixed comments serve both the Facebook and the Instagram post.
json comments() {
    return json::array({{{"Commentedby", "Kari"}, {"Message", "Nydelig!"}},
                        {{"Commentedby", "Ola"}, {"Message", "Hørte den på radioen i dag."}}});
}

// Always four images in fixed sizes, named by the artist's slug and a 1-based index, so the first
// is "<slug>-1" at 600x400 and the last "<slug>-4" at 800x450.
json gallery(const Artist& artist, const DemoLinks& links) {
    json images = json::array();
    int n = 0;
    for (auto [w, h] : {std::pair{600, 400}, {400, 600}, {500, 500}, {800, 450}}) {
        std::string name = artist.slug + "-" + std::to_string(++n);
        images.push_back({{"Url", links.artwork("artist", name, w, h)}, {"Width", w}, {"Height", h}});
    }
    return images;
}

} // namespace

// `now` is in seconds, as the 3600-second hour below shows. `song->artist` is used directly as an
// index into artists().
std::optional<json> artistDocument(std::string_view musicId, const DemoLinks& links, double now) {
    const Song* song = songByMusicId(musicId);
    if (!song) return std::nullopt;
    const Artist& artist = artists()[static_cast<size_t>(song->artist)];
    // Posts a little while ago, so the client shows their age.
    double hour = 3600;
    // The like counts grow with the artist's index: artist 2 gets 128 + 34 = 162 Facebook likes
    // and 342 + 46 = 388 on Instagram. The tweets are dated 2 and 26 hours before now.
    json document = {
        {"ArtistName", artist.name},
        {"Biographies", artist.bio},
        {"Wiki", links.page("artist", artist.slug)},
        {"YouTube",
         {{"Image", links.artwork("video", song->musicId, 480, 360)},
          {"Title", artist.name + " – " + song->title},
          {"Url", links.page("video", song->musicId)}}},
        {"GoogleImages", gallery(artist, links)},
        {"FacebookPost",
         {{"Facebookname", artist.name},
          {"Message", "Takk for en fantastisk kveld! Ny musikk kommer snart."},
          {"Photo", links.artwork("artist", artist.slug + "-post", 640, 640)},
          {"Likes", 128 + song->artist * 17},
          {"Link", links.page("artist", artist.slug + "-post")},
          {"Postdate", formatGmt(now - 5 * hour)},
          {"Comments", comments()}}},
        {"Instagram",
         {{"Image", {{"Url", links.artwork("artist", artist.slug + "-photo", 640, 640)}}},
          {"Caption", "Lydsjekk før konserten."},
          {"Likes", 342 + song->artist * 23},
          {"Comments", comments()}}},
        {"TwitterPosts",
         json::array({{{"post", "Spiller \"" + song->title + "\" på radio i dag!"},
                       {"postdate", formatGmt(now - 2 * hour)}},
                      {{"post", "Takk til alle som kom i går."}, {"postdate", formatGmt(now - 26 * hour)}}})},
    };
    // Not every artist has a Twitter account.
    document["TwitterName"] = artist.twitterName.empty() ? json(nullptr) : json(artist.twitterName);
    return document;
}

} // namespace demo
