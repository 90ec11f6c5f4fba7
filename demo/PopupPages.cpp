/*
 * Renders the HTML pages of the popup as strings: a channel's podcast, news and video pages, and
 * an episode's info page. Every page starts with head(), which supplies the shared style and the
 * script functions send, showPlaying, playOrPause and share, as well as window.zemu. Page scripts
 * call those functions, so head() must come first. The podcast and episode pages turn service
 * episodes into the objects that playPodcast carries, using bridgeEpisode or the same fields built
 * in place. Text from the data goes through escapeHtml, and JSON goes through scriptJson.
 */
#include "demo/PopupPages.hpp"

#include "demo/DemoData.hpp"
#include "demo/PodcastDocuments.hpp"

#include <nlohmann/json.hpp>

namespace demo {

namespace {

constexpr size_t EpisodesShown = 6;
constexpr int NewsItems = 3;

// Escapes the five characters that are special in HTML text and in quoted attributes, so the
// result is valid in either place.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A JSON value inside a script element: "</" could end the element.
std::string scriptJson(const nlohmann::json& value) {
    // No indentation, and non-ASCII is kept as UTF-8. Invalid UTF-8 is replaced instead of
    // throwing.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // In JSON, "</" can only occur inside a string, where "<\/" decodes to the same text. The
    // search resumes past the inserted backslash, so no match is taken twice.
    for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 2))
        text.replace(at, 2, "<\\/");
    return text;
}

// What every page shares: the look, the bridge and the "zemu" object. Pages register the
// episode buttons that togglePodcastButtonState flips.
const char* Head = R"html(<!doctype html>
<html lang="no"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>%TITLE%</title>
<style>
body { margin: 0; padding: 16px 16px 64px; font-family: sans-serif; background: #1d2b3a; color: #fff; }
h1 { font-size: 22px; margin: 4px 0 14px; } h2 { font-size: 16px; margin: 0 0 4px; }
p { margin: 0 0 8px; color: #c9d3dd; font-size: 14px; line-height: 1.35; }
.card { background: #2a3b4d; border-radius: 10px; padding: 12px; margin-bottom: 12px; }
.row { display: flex; gap: 8px; flex-wrap: wrap; margin-top: 8px; }
button, a.button { background: #90005a; color: #fff; border: 0; border-radius: 16px; padding: 7px 14px;
  font-size: 14px; text-decoration: none; }
button.quiet, a.quiet { background: #46596d; }
button.playing { background: #e0a020; color: #1d2b3a; }
video { width: 100%; border-radius: 8px; background: #000; }
img.cover { width: 72px; height: 72px; border-radius: 6px; float: right; margin-left: 10px; }
</style></head><body>
<script>
// The app takes commands as addresses of its own scheme, sent as messages of its bridge: each one
// arrives, also when several come together (a video that plays and goes full screen).
function send(command, params) {
  var query = Object.keys(params || {}).map(function (k) {
    return k + '=' + encodeURIComponent(params[k]);
  }).join('&');
  var address = 'rorurudade://' + command + (query ? '?' + query : '');
  window.dispatchEvent(new CustomEvent('appbridge', {detail: address}));
}
var playingId = null;
function showPlaying(id) {
  playingId = id;
  document.querySelectorAll('button[data-podcast]').forEach(function (b) {
    var on = b.getAttribute('data-podcast') === String(id);
    b.classList.toggle('playing', on);
    b.textContent = on ? '\u275a\u275a Pause' : '\u25b6 Spill';
  });
}
// Called by the app: its play/pause button was pressed for the episode this page started.
window.zemu = {
  togglePodcastButtonState: function (id) {
    showPlaying(playingId === String(id) ? null : String(id));
    return playingId === null ? 'paused' : 'playing';
  },
  stopMedia: function () {
    document.querySelectorAll('audio, video').forEach(function (m) { m.pause(); });
    return 'stopped';
  }
};
function playOrPause(e) {
  if (playingId === String(e.podcastId)) { showPlaying(null); send('pausePodcast'); return; }
  showPlaying(String(e.podcastId));
  send('playPodcast', {podcastId: e.podcastId, title: e.title, path: e.path, image: e.image, url: e.url});
}
function share(message, url) { send('openShareDialog', {message: message, url: url}); }
window.addEventListener('load', function () { send('spinner', {show: 'false'}); });
</script>
)html";

std::string head(const std::string& title) {
    std::string text = Head;
    // The 7 is the length of "%TITLE%". Only its one occurrence is replaced.
    text.replace(text.find("%TITLE%"), 7, escapeHtml(title));
    return text;
}

// An episode of the service's document, with what the bridge's "playPodcast" carries.
nlohmann::json bridgeEpisode(const nlohmann::json& episode, const DemoLinks& links) {
    // A path ending ".../a-b-42.mp3" yields the name "a-b-42", which the episode page link uses.
    const std::string path = episode.value("Path", "");
    const size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    const std::string name = path.substr(slash + 1, dot - slash - 1);
    // A missing PodcastId reads as 0. That gives programme -1, which wraps to the largest size_t,
    // so the bounds check fails and the cover stays empty.
    const int id = episode.value("PodcastId", 0);
    const Channel* channel = channelById(id / 100);
    const size_t programme = static_cast<size_t>(id % 100 - 1);
    std::string cover;
    if (channel && programme < channel->programmes.size())
        cover = links.artwork("podcast", channel->slug + "-" + channel->programmes[programme].slug, 640, 640);
    // The id is a string because showPlaying compares it with data-podcast attributes through
    // String(id).
    return {{"podcastId", std::to_string(id)},
            {"title", episode.value("Title", "")},
            {"path", path},
            {"image", cover},
            {"url", links.popupPage("episode", name)},
            {"duration", episode.value("Duration", "")}};
}

std::string podcastPage(const Channel& channel, const DemoLinks& links, double now, bool partner) {
    // Six newest episodes across the channel's programmes. An unknown channel renders an empty
    // list instead of failing.
    auto recent = recentEpisodes(channel.id, EpisodesShown, links, now).value_or(nlohmann::json::array());
    nlohmann::json episodes = nlohmann::json::array();
    for (const auto& e : recent)
        episodes.push_back(bridgeEpisode(e, links));
    // The broadcaster's page links to a partner's site, whose copy of the page is not the app's to obey.
    std::string partnerLink;
    // The partner link appears only on the broadcaster's own page, and only when a partner base is
    // configured.
    if (!partner && !links.partnerBase().empty())
        partnerLink = "<a class=\"button quiet\" href=\"" +
                      escapeHtml(links.partnerBase() +
                                 "demo/pages/navigation/podcast.html?channel=" + std::to_string(channel.id)) +
                      "\">Fra partnerne</a>";
    // The heading tells the partner's copy apart from the broadcaster's page. The title is escaped
    // separately inside head().
    const std::string heading = partner ? "Partner: " + channel.name : "Podkast fra " + channel.name;
    return head("Podkast – " + channel.name) + "<h1>" + escapeHtml(heading) +
           "</h1>\n<div class=\"row\" style=\"margin-bottom:12px\"><button class=\"quiet\" "
           "onclick=\"send('stopStream')\">Stopp radioen</button>" +
           partnerLink + "</div>\n<div id=\"list\"></div>\n<script>\nvar episodes = " + scriptJson(episodes) +
           R"html(;
var list = document.getElementById('list');
episodes.forEach(function (e) {
  var card = document.createElement('div'); card.className = 'card';
  var img = document.createElement('img'); img.className = 'cover'; img.src = e.image; img.alt = '';
  var h = document.createElement('h2'); h.textContent = e.title;
  var p = document.createElement('p'); p.textContent = 'Varighet ' + e.duration;
  var row = document.createElement('div'); row.className = 'row';
  var play = document.createElement('button'); play.setAttribute('data-podcast', e.podcastId);
  play.onclick = function () { playOrPause(e); };
  var info = document.createElement('a'); info.className = 'button quiet'; info.href = e.url; info.textContent = 'Om episoden';
  var del = document.createElement('button'); del.className = 'quiet'; del.textContent = 'Del';
  del.onclick = function () { share('Hør ' + e.title + ' på Skora', e.url); };
  row.append(play, info, del); card.append(img, h, p, row); list.append(card);
});
showPlaying(null);
</script></body></html>
)html";
}

std::string newsPage(const Channel& channel, const DemoLinks& links) {
    std::string items;
    // Each item is numbered from 1 to NewsItems, and its slug names both its audio clip and its
    // article page.
    for (int i = 1; i <= NewsItems; ++i) {
        const std::string slug = channel.slug + "-nyheter-" + std::to_string(i);
        items += "<div class=\"card\"><h2>Nyheter " + std::to_string(i) + " fra " + escapeHtml(channel.name) +
                 "</h2><p>Det siste fra redaksjonen, lest av vakthavende.</p><audio preload=\"none\" src=\"" +
                 escapeHtml(links.audio(slug)) +
                 "\"></audio><div class=\"row\">"
                 "<button onclick=\"listen(this)\">\u25b6 Hør</button><button class=\"quiet\" "
                 "onclick=\"send('openExternalUrl', {url: '" +
                 links.page("news", slug) + "'})\">Les mer</button></div></div>\n";
    }
    // listen() climbs from the button through its row to the card to find that item's own audio
    // element.
    return head("Aktuelt – " + channel.name) + "<h1>Aktuelt</h1>\n" + items +
           R"html(<div class="row"><button class="quiet" onclick="send('openExternalUrl', {url: 'mailto:tips@skora.example'})">Tips oss</button></div>
<script>
// A clip pauses the radio while it plays.
function listen(button) {
  var audio = button.parentNode.parentNode.querySelector('audio');
  if (!audio.paused) { audio.pause(); return; }
  audio.play();
  send('pauseStream');
}
</script></body></html>
)html";
}

std::string videoPage(const Channel& channel, const DemoLinks& links) {
    // Shared links point to the popup's own video page, not to the file.
    const std::string page = links.popupPage("navigation", "video");
    // The video file is addressed from the server base plus VideoPath.
    return head("Video – " + channel.name) +
           "<h1>Video</h1>\n<div class=\"card\"><video id=\"video\" src=\"" + links.base() + VideoPath +
           R"html(" controls playsinline preload="metadata"></video>
<h2>Fra studio</h2><p>Fire sekunder fra Skora. Trykk Fullskjerm og snu telefonen.</p>
<div class="row"><button onclick="fullScreen()">Fullskjerm</button>
<button class="quiet" onclick="share('Se video fra Skora', ')html" +
           page + R"html(')">Del</button></div></div>
<script>
var video = document.getElementById('video');
// The radio pauses while the video plays; full screen lets the app turn to landscape.
video.addEventListener('play', function () {
  send('pauseStream');
  if (document.fullscreenElement || document.webkitFullscreenElement) send('enableVideoRotation', {enable: 'true'});
});
function fullScreen() {
  (video.requestFullscreen || video.webkitRequestFullscreen).call(video);
}
// The first command after the page went full screen does not reach the app: a harmless one goes
// first. The page tells the app, and starts the video, once the change has settled.
function fullScreenChanged() {
  var on = !!(document.fullscreenElement || document.webkitFullscreenElement);
  if (on) send('spinner', {show: 'false'});
  setTimeout(function () {
    if (on) video.play();
    else send('enableVideoRotation', {enable: 'false'});
  }, 600);
}
document.addEventListener('fullscreenchange', fullScreenChanged);
document.addEventListener('webkitfullscreenchange', fullScreenChanged);
</script></body></html>
)html";
}

} // namespace

// Checks the channel first, so an unknown channel gives nothing for every page name. "recent" is
// served by the news page.
std::optional<std::string> navigationPage(const std::string& page, int channelId, const DemoLinks& links,
                                          double now, bool partner) {
    const Channel* channel = channelById(channelId);
    if (!channel) return std::nullopt;
    if (page == "podcast") return podcastPage(*channel, links, now, partner);
    if (page == "recent") return newsPage(*channel, links);
    if (page == "video") return videoPage(*channel, links);
    return std::nullopt;
}

// Finds the first channel and programme, in their data order, whose "<channel>-<programme>-"
// prefix starts the name and is followed only by digits. For example, "abc-morgen-12" matches
// channel "abc" with programme "morgen" and gives title "<programme name> #12".
std::optional<std::string> episodePage(const std::string& name, const DemoLinks& links) {
    for (const auto& channel : channels()) {
        for (size_t p = 0; p < channel.programmes.size(); ++p) {
            const std::string prefix = channel.slug + "-" + channel.programmes[p].slug + "-";
            // An empty number after the prefix is rejected here, so the digit check below never
            // passes on an empty string.
            if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
            const std::string number = name.substr(prefix.size());
            // Leading zeros are kept, so "007" is accepted and shown as "#007".
            if (number.find_first_not_of("0123456789") != std::string::npos) continue;
            const Programme& programme = channel.programmes[p];
            // These are the same id and title rules that PodcastDocuments uses, so the play button
            // matches the one on the list page.
            const nlohmann::json e = {
                {"podcastId", std::to_string(channel.id * 100 + static_cast<int>(p) + 1)},
                {"title", programme.name + " #" + number},
                {"path", links.episode(name)},
                {"image", links.artwork("podcast", channel.slug + "-" + programme.slug, 640, 640)},
                {"url", links.popupPage("episode", name)}};
            // The way back a broadcaster's page gives: the page it came from, or else the channel's
            // episodes (for a page opened on its own).
            const std::string list =
                links.popupPage("navigation", "podcast") + "?channel=" + std::to_string(channel.id);
            // The JSON values are escaped through their string conversion. The play button's label
            // is set by showPlaying(null) at the end of the script.
            return head(e["title"].get<std::string>()) + "<div class=\"row\" style=\"margin:0 0 12px\">" +
                   "<a class=\"button quiet\" id=\"back\" href=\"" + escapeHtml(list) +
                   "\">\u2039 Tilbake</a></div>\n<div class=\"card\"><img class=\"cover\" src=\"" +
                   escapeHtml(e["image"]) + "\" alt=\"\"><h1>" + escapeHtml(e["title"]) + "</h1><p>" +
                   escapeHtml(programme.description) + "</p><p>" + escapeHtml(channel.name) +
                   "</p><div class=\"row\"><button id=\"play\" data-podcast=\"" + escapeHtml(e["podcastId"]) +
                   "\"></button><button class=\"quiet\" id=\"share\">Del</button></div></div>\n<script>\nvar "
                   "e = " +
                   scriptJson(e) + R"html(;
document.getElementById('back').onclick = function () {
  // Opened from a page: back to it, where it stood. Opened by the app itself: the link.
  if (!document.referrer) return true;
  history.back();
  return false;
};
document.getElementById('play').onclick = function () { playOrPause(e); };
document.getElementById('share').onclick = function () { share('Hør ' + e.title + ' på Skora', e.url); };
showPlaying(null);
</script></body></html>
)html";
        }
    }
    return std::nullopt;
}

} // namespace demo
