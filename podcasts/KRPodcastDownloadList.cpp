/*
 * Reads and writes the downloads list as an XML property list through libplist. read() loads the
 * whole file, bounds its size, parses it and turns each dictionary of the root array into a
 * finished KRPodcastDownload, moving the file aside through keepDamagedFile when it cannot be
 * used. write() builds a fresh array from the complete downloads, renders it to XML and swaps it
 * in through a temporary file in the same folder, so a reader sees either the old list or the new
 * one.
 */
#include "podcasts/KRPodcastDownloadList.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "platform/WorkHold.hpp"
#include "podcasts/PodcastFileNames.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <optional>
#include <plist/plist.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Property list dates count from 2001-01-01 GMT.
constexpr double kPlistEpoch = 978307200;
// A list of a few hundred episodes is some tens of kilobytes; anything far larger is not ours.
constexpr std::size_t kMaxListBytes = 16 * 1024 * 1024;

// Frees a whole tree from its root: the dictionaries appended to the root array in write() belong
// to it and go with it.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

struct XmlFree {
    void operator()(char* xml) const { plist_to_xml_free(xml); }
};

// A text of the entry; nullopt for one that holds a NUL byte (the library aborts on copying such a
// text, and no text we write has one: the file is damaged).
std::optional<std::string> stringValue(plist_t dict, const char* key) {
    // A missing key or a value of another type yields an empty text, not nullopt, so an entry
    // stays readable when write() left out an empty field; only a NUL byte marks damage.
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING) return std::string();
    std::uint64_t length = 0;
    const char* raw = plist_get_string_ptr(node, &length);
    if (!raw) return std::string();
    std::string value(raw, static_cast<std::size_t>(length));
    if (value.find('\0') != std::string::npos) return std::nullopt;
    return value;
}

// The list's dates are whole seconds from 2001 in 32 bits (1933 to 2069), and the library writes them
// through a 32-bit time (to 2038): a date outside both is left out rather than wrapped into another year.
std::optional<std::pair<std::int32_t, std::int32_t>> plistDate(const platform::Moment& date) {
    constexpr double kEarliest = -2147483648.0, kLatest = 2147483647.0; // Unix time in 32 bits
    if (!std::isfinite(date.seconds) || date.seconds < kEarliest || date.seconds > kLatest)
        return std::nullopt;
    const double since = date.seconds - kPlistEpoch;
    double whole = std::floor(since);
    auto micro = std::lround((since - whole) * 1e6);
    // lround can round up to a whole second: 978307200.9999996 gives since 0.9999996, whole 0 and
    // micro 1000000, which becomes 1 second and 0 microseconds instead of an out-of-range
    // microsecond count.
    if (micro >= 1000000) {
        whole += 1;
        micro = 0;
    }
    // This test also rejects what the Unix check let through before 1933, since shifting to the
    // 2001 epoch moves those seconds below the int32 minimum.
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::pair{static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro)};
}

void setString(plist_t dict, const char* key, const std::string& value) {
    plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
}

// Loops because write may store fewer bytes than asked; an interrupted call is retried, and a zero
// return counts as failure so the loop cannot spin without progress.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

KRPodcastDownloadList::KRPodcastDownloadList(std::string file, std::string documents)
    : file_(std::move(file))
    , documents_(std::move(documents)) {}

void KRPodcastDownloadList::keepDamagedFile(const std::string& reason) const {
    std::string aside = file_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // If the rename fails the damaged file stays where it is, so the next read finds it again and
    // logs again.
    if (std::rename(file_.c_str(), aside.c_str()) == 0)
        platform::logf("Downloads list %s is damaged (%s); kept as %s", file_.c_str(), reason.c_str(),
                       aside.c_str());
    else
        platform::logf("Downloads list %s is damaged (%s) and cannot be moved aside: %s", file_.c_str(),
                       reason.c_str(), std::strerror(errno));
}

std::optional<KRPodcastDownloadList::Downloads> KRPodcastDownloadList::read() const {
    std::ifstream in(file_, std::ios::binary);
    // A missing or empty file is the ordinary case of no list yet and is left alone, unlike the
    // cases below that move it aside.
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    if (bytes.empty()) return std::nullopt;
    // Checked before parsing; this bound also keeps the size cast to 32 bits below exact.
    if (bytes.size() > kMaxListBytes) {
        keepDamagedFile("too large");
        return std::nullopt;
    }
    // raw starts null so a parse that produces nothing fails the check below as "not a property
    // list".
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    Plist root(raw);
    if (!root || plist_get_node_type(raw) != PLIST_ARRAY) {
        keepDamagedFile(root ? "not a list" : "not a property list");
        return std::nullopt;
    }
    Downloads downloads;
    for (std::uint32_t i = 0; i < plist_array_get_size(raw); ++i) {
        plist_t dict = plist_array_get_item(raw, i);
        if (plist_get_node_type(dict) != PLIST_DICT) continue;
        auto download = std::make_shared<KRPodcastDownload>();
        auto origin = stringValue(dict, "origin"), title = stringValue(dict, "title"),
             path = stringValue(dict, "path"), channel = stringValue(dict, "channelName"),
             image = stringValue(dict, "imageUrl");
        // One bad text rejects the whole list, not just its entry, and sets the file aside.
        if (!origin || !title || !path || !channel || !image) {
            keepDamagedFile("a text holds a NUL byte");
            return std::nullopt;
        }
        download->remoteUrl = std::move(*origin);
        download->title = std::move(*title);
        download->targetPath = podcasts::resolvedPath(*path, documents_);
        download->channelName = std::move(*channel);
        download->imageUrl = std::move(*image);
        plist_t date = plist_dict_get_item(dict, "date");
        if (date && plist_get_node_type(date) == PLIST_DATE) {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(date, &sec, &usec);
            // For example sec 86400 and usec 500000 give 978393600.5 Unix seconds, a day and half
            // a second after the 2001 epoch.
            download->date = platform::Moment{kPlistEpoch + sec + usec / 1e6};
        }
        // Only complete downloads are ever written, so every entry read back is marked finished.
        download->complete = true;
        download->progress = 1.0f;
        downloads.push_back(std::move(download));
    }
    return downloads;
}

bool KRPodcastDownloadList::write(const Downloads& downloads) const {
    Plist root(plist_new_array());
    for (const auto& download : downloads) {
        // Null and unfinished downloads are left out, so a transfer still running never appears in
        // the file.
        if (!download || !download->complete) continue;
        plist_t dict = plist_new_dict();
        // Empty texts are omitted and read back as empty; channelName is always written.
        if (!download->title.empty()) setString(dict, "title", download->title);
        if (!download->targetPath.empty()) setString(dict, "path", download->targetPath);
        // A password in the address stays in memory for the transfer and is never written down.
        if (!download->remoteUrl.empty())
            setString(dict, "origin", platform::addressWithoutPassword(download->remoteUrl));
        if (download->date) {
            if (auto date = plistDate(*download->date))
                plist_dict_set_item(dict, "date", plist_new_date(date->first, date->second));
            else
                platform::logf("Episode \"%s\" has a date outside 1933 to 2038; stored without it",
                               download->title.c_str());
        }
        if (!download->imageUrl.empty()) setString(dict, "imageUrl", download->imageUrl);
        setString(dict, "channelName", download->channelName);
        plist_array_append_item(root.get(), dict);
    }
    char* rawXml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &rawXml, &length);
    std::unique_ptr<char, XmlFree> xml(rawXml);
    if (!xml) return false;

    // The old list stays whole until the new one is complete on disk.
    std::string temporary = file_ + ".XXXXXX";
    // mkstemp replaces the XXXXXX in place, hence the mutable data(); the temporary sits beside
    // the list so the rename below replaces the list within one folder.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        platform::logf("Cannot write the downloads list: %s", std::strerror(errno));
        return false;
    }
    // Until the rename: another run starting meanwhile must not sweep it away as a leftover.
    auto hold = platform::WorkHold::take(temporary);
    // mkstemp creates the file readable by its owner only, so it is widened to 0644; fsync puts
    // the bytes on disk before the rename makes them the list.
    bool ok = writeAll(fd, xml.get(), length) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // close runs even after a failed step, and its own failure also fails the write.
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary is removed and the old list stays as it was.
    if (!ok || std::rename(temporary.c_str(), file_.c_str()) != 0) {
        platform::logf("Cannot write the downloads list: %s", std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
