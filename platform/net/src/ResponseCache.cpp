/*
 * Keeps successful HTTP responses as files named by the SHA-256 hex digest of their address,
 * framed in a line-based text format, and evicts the least recently used entries once their total
 * size passes a bound. A running byte total is filled lazily by scanning the folder, guarded by
 * the cache mutex, and adjusted on each store and remove. Eviction rescans the folder and takes
 * modification times, which lookup and store both refresh, as the order of use. shared() returns
 * an installed cache if one is set, and otherwise a default one in the caches folder.
 */
#include "net/ResponseCache.hpp"

#include "net/Digest.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace net {

namespace {

// Every entry begins with this; decode() treats a file without it as damaged.
constexpr std::string_view Magic = "SKORA-HTTP-CACHE 1\n";
// One entry may take at most this share of the bound, so that a single picture cannot empty the cache.
constexpr std::uint64_t MaxEntryShare = 4;

// Exactly 64 lowercase hex characters, the length of a SHA-256 hex digest, so scans and eviction
// touch only the cache's own files.
bool isEntryName(const std::string& name) {
    return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Magic, status, number of header fields, "name: value" lines, body length, body.
std::string encode(const HttpResponse& response) {
    std::string out(Magic);
    out += std::to_string(response.status) + "\n";
    std::vector<HttpHeaders::Field> kept;
    // Fields holding a newline are dropped because each field takes one line; the count written is
    // the kept count, so decode() reads exactly that many lines.
    for (const auto& field : response.headers.fields())
        if (field.first.find('\n') == std::string::npos && field.second.find('\n') == std::string::npos)
            kept.push_back(field);
    out += std::to_string(kept.size()) + "\n";
    for (const auto& [name, value] : kept)
        out += name + ": " + value + "\n";
    // The body is written raw and may hold newlines, since decode() takes the rest whole. For
    // example, status 200, one field "Type: x" and body "abc" give magic, "200", "1", "Type: x",
    // "3", "abc".
    out += std::to_string(response.body.size()) + "\n";
    out += response.body;
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}
    std::optional<std::string_view> line() {
        const size_t end = text_.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        auto out = text_.substr(0, end);
        text_.remove_prefix(end + 1);
        return out;
    }
    // The line must be digits and nothing else: "12 " or an empty line yields nullopt.
    std::optional<std::uint64_t> number() {
        auto text = line();
        std::uint64_t value = 0;
        if (!text) return std::nullopt;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
        return value;
    }
    std::string_view rest() const { return text_; }

private:
    std::string_view text_;
};

std::optional<HttpResponse> decode(std::string_view bytes) {
    if (!bytes.starts_with(Magic)) return std::nullopt;
    Reader reader(bytes.substr(Magic.size()));
    HttpResponse response;
    auto status = reader.number();
    auto fields = reader.number();
    // Only status 200 is accepted, and the field count is capped at 1000.
    if (!status || *status != 200 || !fields || *fields > 1000) return std::nullopt;
    response.status = 200;
    for (std::uint64_t i = 0; i < *fields; ++i) {
        auto text = reader.line();
        if (!text) return std::nullopt;
        response.headers.addLine(*text);
    }
    auto length = reader.number();
    // The length must equal the bytes left exactly, so a truncated or extended file counts as
    // damaged.
    if (!length || *length != reader.rest().size()) return std::nullopt;
    response.body = std::string(reader.rest());
    // store() refuses responses marked fromCache, so a hit is never written back.
    response.fromCache = true;
    return response;
}

std::mutex sharedMutex;
std::shared_ptr<ResponseCache> sharedInstalled;
std::shared_ptr<ResponseCache> sharedDefault;

} // namespace

ResponseCache::ResponseCache(std::string folder, std::uint64_t maxBytes)
    : folder_(std::move(folder))
    , maxBytes_(maxBytes) {}

std::shared_ptr<ResponseCache> ResponseCache::shared() {
    std::lock_guard lock(sharedMutex);
    if (sharedInstalled) return sharedInstalled;
    const std::string folder = platform::joinPath(platform::Folders::caches(), "http-cache");
    // The default is rebuilt when the caches folder's path changes; callers still holding the old
    // instance keep using it.
    if (!sharedDefault || sharedDefault->folder() != folder)
        sharedDefault = std::make_shared<ResponseCache>(folder);
    return sharedDefault;
}

void ResponseCache::setShared(std::shared_ptr<ResponseCache> cache) {
    std::lock_guard lock(sharedMutex);
    sharedInstalled = std::move(cache);
}

std::string ResponseCache::pathFor(const std::string& address) const {
    return platform::joinPath(folder_, digestHex(address, DigestKind::Sha256));
}

std::optional<HttpResponse> ResponseCache::lookup(const std::string& address) {
    std::lock_guard lock(mutex_);
    const std::string path = pathFor(address);
    auto bytes = platform::readFile(path);
    if (!bytes) return std::nullopt;
    auto response = decode(*bytes);
    if (!response) {
        platform::log("Error: dropping a damaged entry of the response cache");
        // The damaged file is deleted and its size taken off the running total.
        removeFile(path, bytes->size());
        return std::nullopt;
    }
    // Marks the entry as recently used for eviction.
    std::error_code error;
    // A failure is ignored and only leaves the entry's older use time.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return response;
}

bool ResponseCache::store(const std::string& address, const HttpResponse& response) {
    if (!response.hasData() || response.fromCache) return false;
    const std::string bytes = encode(response);
    // With MaxEntryShare 4 and a 100 MB bound, any entry over 25 MB is refused before the lock is
    // taken or any file is touched.
    if (bytes.size() > maxBytes_ / MaxEntryShare) return false;
    std::lock_guard lock(mutex_);
    if (!platform::ensureFolder(folder_)) return false;
    // Counting happens before the write, so the total includes the old file, whose size is then
    // subtracted.
    scanIfNeeded();
    const std::string path = pathFor(address);
    std::error_code error;
    const auto oldSize = fs::exists(path, error) ? fs::file_size(path, error) : 0;
    if (error) return false;
    if (!platform::writeFileAtomically(path, bytes)) return false;
    // The file system's own stamp is coarse; a precise one keeps the eviction order exact.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    *totalBytes_ = *totalBytes_ - std::min<std::uint64_t>(*totalBytes_, oldSize) + bytes.size();
    // Adjustment example: total 1000, old entry 300, new 400 gives 1100; the min() keeps the total
    // from wrapping below zero if it is smaller than oldSize.
    evictOver(maxBytes_);
    return true;
}

void ResponseCache::remove(const std::string& address) {
    std::lock_guard lock(mutex_);
    const std::string path = pathFor(address);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!error) removeFile(path, size);
}

void ResponseCache::removeFile(const std::string& path, std::uint64_t size) {
    scanIfNeeded();
    std::error_code error;
    // Bytes are subtracted only when the file was actually removed.
    if (fs::remove(path, error) && totalBytes_) *totalBytes_ -= std::min<std::uint64_t>(*totalBytes_, size);
}

void ResponseCache::removeAll() {
    std::lock_guard lock(mutex_);
    // Setting the total to zero and evicting over limit 0 forces a full pass that deletes every
    // entry; the total then counts only files that could not be removed.
    totalBytes_ = 0;
    evictOver(0);
}

std::uint64_t ResponseCache::totalBytes() {
    std::lock_guard lock(mutex_);
    scanIfNeeded();
    return *totalBytes_;
}

void ResponseCache::scanIfNeeded() {
    // totalBytes_ is empty until a scan; an engaged zero counts as known.
    if (totalBytes_) return;
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error))
        if (isEntryName(entry.path().filename().string()) && entry.is_regular_file(error))
            total += entry.file_size(error);
    totalBytes_ = total;
}

void ResponseCache::evictOver(std::uint64_t limit) {
    // It returns early only when a total is known and within a non-zero limit, so a limit of 0
    // always rescans.
    if (totalBytes_ && *totalBytes_ <= limit && limit > 0) return;
    struct Entry {
        fs::path path;
        std::uint64_t size;
        fs::file_time_type used;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder_, error)) {
        if (!isEntryName(item.path().filename().string()) || !item.is_regular_file(error)) continue;
        entries.push_back({item.path(), item.file_size(error), item.last_write_time(error)});
        total += entries.back().size;
    }
    // Oldest first. Example: limit 100 with entries of 60 (oldest), 50 and 40 totals 150; removing
    // 60 leaves 90, which stops the loop.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const auto& entry : entries) {
        if (total <= limit) break;
        if (fs::remove(entry.path, error)) total -= entry.size;
    }
    // The recounted total replaces the running value, correcting any drift.
    totalBytes_ = total;
}

} // namespace net
