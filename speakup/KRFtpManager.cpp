#include "speakup/KRFtpManager.hpp"

#include "platform/Dates.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "platform/VendorIdentifier.hpp"
#include "platform/WorkHold.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Which file a path held when a recording was sent: a new recording made in its place since is
// another file, and is not the one the upload may delete.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
};

} // namespace

struct KRFtpManager::Contribution {
    Metadata metadata;
    std::string fileName;
    std::optional<std::string> bytes; // sendData's bytes until they are written
    std::string mediaPath;            // what is uploaded: the recording's snapshot, or the written bytes
    std::string recordingPath;        // sendFile's file, deleted once it is on the server
    std::optional<FileIdentity> recording;
    std::string folder;      // this contribution's own: its data.json and media files
    platform::WorkHold hold; // on folder, from its making to its removal
    std::string mediaRemote;
    std::string jsonRemote;
    std::string mediaId;
    std::string jsonId;
    net::FtpClient* client = nullptr;
};

namespace {

// Text of a metadata value as it goes into the remote name: a missing one reads (null).
std::string field(const platform::Dictionary& metadata, std::string_view key) {
    const auto found = metadata.find(key);
    if (found == metadata.end() || found->second.isNull()) return "(null)";
    return found->second.stringOr("(null)");
}

// Percent-escaped as one path segment ('/' included), ':' too (a stream name on some servers'
// file systems), then without commas, which separate the fields.
// One field of the remote name: a single path segment, without the commas that part the fields.
std::string escapedText(std::string_view value) {
    std::string out;
    for (char c : platform::escapePathSegment(value)) {
        if (c == ',') continue;
        if (c == ':')
            out += "%3A";
        else
            out += c;
    }
    return out;
}

std::string escapedField(const platform::Dictionary& metadata, std::string_view key) {
    const std::string value = field(metadata, key);
    return value == "(null)" ? value : escapedText(value);
}

std::string extensionOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string() : escapedText(fileName.substr(dot + 1));
}

// The caller's file name reduced to one local name: it must not choose another folder.
std::string localName(std::string_view fileName) {
    const auto slash = fileName.rfind('/');
    std::string name(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
    if (name.empty() || name == "." || name == "..") name = "upload";
    return name;
}

// A contribution's folder in the temporary folder is this prefix and a UUID.
constexpr std::string_view FolderPrefix = "speakup-";

bool isContributionFolder(const std::string& name) {
    return name.starts_with(FolderPrefix) && g_uuid_string_is_valid(name.c_str() + FolderPrefix.size());
}

// Made and held at once: the start-up sweep of another run of the app leaves a held folder alone.
std::optional<std::pair<std::string, platform::WorkHold>> makeContributionFolder() {
    gchar* uuid = g_uuid_string_random();
    std::string path = platform::joinPath(platform::Folders::temporary(), std::string(FolderPrefix) + uuid);
    g_free(uuid);
    if (::mkdir(path.c_str(), 0700) != 0) {
        platform::logf("Error: cannot make the upload folder %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    auto hold = platform::WorkHold::take(path);
    if (!hold) {
        platform::logf("Error: cannot hold the upload folder %s", path.c_str());
        ::rmdir(path.c_str());
        return std::nullopt;
    }
    return std::pair{std::move(path), std::move(*hold)};
}

// A file of the contribution's own folder: fresh, private and read by nobody before it is complete,
// so it needs neither a rename nor an fsync (a large video would wait on the disk for nothing).
bool writeNewFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        platform::logf("Error: cannot make %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::logf("Error: cannot write %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0;
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// The file as it is now, under a name of the contribution's own: a second link where the file
// system allows one (no bytes copied), else a copy. A recording made over the original meanwhile
// changes neither.
bool snapshot(const std::string& path, const std::string& copy) {
    if (::link(path.c_str(), copy.c_str()) == 0) return true;
    const auto bytes = platform::readFile(path);
    return bytes && writeNewFile(copy, *bytes);
}

bool isJson(const net::FtpUploadRequest& request) {
    return request.identifier.starts_with(KRFtpManager::JsonIdentifier);
}

} // namespace

KRFtpManager& KRFtpManager::sharedManager() {
    return platform::SharedInstance<KRFtpManager>::get();
}

void KRFtpManager::resetSharedManager() {
    platform::assertMainThread();
    platform::SharedInstance<KRFtpManager>::reset();
}

KRFtpManager::KRFtpManager() = default;

KRFtpManager::~KRFtpManager() {
    *alive_ = false;
}

std::string KRFtpManager::remoteFileWithFilename(std::string_view fileName, const Metadata& metadata,
                                                 platform::Moment moment) {
    return escapedField(metadata, "station") + "," + platform::formatDate(moment, "yyyyMMddHHmmss") + "," +
           escapedField(metadata, "media") + "," + escapedField(metadata, "name") + "," +
           escapedField(metadata, "phone") + ",email," + platform::vendorIdentifier() + "." +
           extensionOf(fileName);
}

std::string KRFtpManager::remoteFileWithFilename(std::string_view fileName, const Metadata& metadata) {
    return remoteFileWithFilename(fileName, metadata, platform::Moment{platform::RunLoop::main().now()});
}

void KRFtpManager::sendFile(const std::string& path, const std::string& fileName, const Metadata& metadata,
                            const std::function<void()>&) {
    platform::assertMainThread();
    auto contribution = std::make_shared<Contribution>();
    contribution->metadata = metadata;
    contribution->fileName = fileName;
    contribution->recordingPath = path;
    send(std::move(contribution));
}

void KRFtpManager::sendData(std::string bytes, const std::string& fileName, const Metadata& metadata,
                            const std::function<void()>&) {
    platform::assertMainThread();
    auto contribution = std::make_shared<Contribution>();
    contribution->metadata = metadata;
    contribution->fileName = fileName;
    contribution->bytes = std::move(bytes);
    send(std::move(contribution));
}

void KRFtpManager::send(std::shared_ptr<Contribution> contribution) {
    // One moment names both files, so that the side file is found beside its media file.
    const platform::Moment now{platform::RunLoop::main().now()};
    contribution->mediaRemote = remoteFileWithFilename(contribution->fileName, contribution->metadata, now);
    contribution->jsonRemote = remoteFileWithFilename("data.json", contribution->metadata, now);
    // What an earlier failed contribution left is of no further use once the listener sends anew.
    for (const auto& failed : failedFolders_)
        removeFolder(failed.path);
    failedFolders_.clear();
    auto folder = makeContributionFolder();
    if (!folder) {
        reportError(net::FtpError::withCode(net::FtpError::DataMissing, "cannot make the upload folder"));
        return;
    }
    contribution->folder = folder->first;
    contribution->hold = std::move(folder->second);
    if (!contribution->recordingPath.empty()) {
        // Taken at the send: a new recording may replace the file before the upload reads it.
        contribution->recording = identityOf(contribution->recordingPath);
        contribution->mediaPath =
            platform::joinPath(contribution->folder, localName(contribution->recordingPath));
        if (!contribution->recording || !snapshot(contribution->recordingPath, contribution->mediaPath)) {
            platform::logf("Error: cannot read the recording %s", contribution->recordingPath.c_str());
            end(contribution, false);
            reportError(net::FtpError::withCode(net::FtpError::DataMissing, "cannot read the recording"));
            return;
        }
    }
    std::weak_ptr<bool> alive = alive_;
    requestLoginDetails([this, alive, contribution](std::optional<Login> login) {
        if (alive.expired()) return;
        loginArrived(contribution, login);
    });
}

void KRFtpManager::loginArrived(const std::shared_ptr<Contribution>& contribution,
                                const std::optional<Login>& login) {
    if (!login || !login->count("server") || login->at("server").stringOr().empty()) {
        // Without a word the listener would wait for ever on a contribution that went nowhere.
        platform::log("-> FTP No upload login in the settings document; nothing sent");
        end(contribution, false);
        reportError(net::FtpError::withCode(net::FtpError::HostnameMissing, "no upload login"));
        return;
    }
    if (contribution->bytes)
        platform::logf("-> FTP Sending %zu bytes", contribution->bytes->size());
    else
        platform::log("-> FTP Sending File");

    if (contribution->bytes) {
        contribution->mediaPath = platform::joinPath(contribution->folder, localName(contribution->fileName));
        const bool written = writeNewFile(contribution->mediaPath, *contribution->bytes);
        contribution->bytes.reset();
        if (!written) {
            end(contribution, false);
            reportError(net::FtpError::withCode(net::FtpError::DataMissing, "cannot write the media file"));
            return;
        }
    }
    net::FtpClient& client = clientFor(*login);
    contribution->client = &client;
    contribution->mediaId =
        client.addRequestForUploadingFile(contribution->mediaPath, contribution->mediaRemote);
    byRequest_[contribution->mediaId] = contribution;
    if (!addJsonRequestForMetadata(contribution->metadata, *contribution)) {
        client.cancelRequest(contribution->mediaId);
        end(contribution, false);
        reportError(net::FtpError::withCode(net::FtpError::DataMissing, "cannot write data.json"));
        return;
    }
    byRequest_[contribution->jsonId] = contribution;
    client.startProcessingRequests();
}

net::FtpClient& KRFtpManager::clientFor(const Login& login) {
    net::FtpLogin wanted{login.at("server").stringOr(),
                         login.count("user") ? login.at("user").stringOr() : "",
                         login.count("pass") ? login.at("pass").stringOr() : ""};
    // The client of the first login is kept for the process: a later login is not used.
    if (!manager_) {
        manager_ = std::make_unique<net::FtpClient>(std::move(wanted), options_);
        manager_->setDelegate(this);
    }
    return *manager_;
}

bool KRFtpManager::addJsonRequestForMetadata(const Metadata& metadata, Contribution& contribution) {
    const auto description = metadata.find("description");
    platform::Dictionary side;
    // A contribution without a description still gets its side file, with an empty one.
    side["Description"] = description == metadata.end() ? std::string() : description->second.stringOr();
    const std::string path = platform::joinPath(contribution.folder, "data.json");
    if (!writeNewFile(path, platform::Value(side).toJson())) return false;
    contribution.jsonId = std::string(JsonIdentifier) + ":" + contribution.mediaId;
    contribution.client->addRequestForUploadingFile(path, contribution.jsonRemote, contribution.jsonId);
    return true;
}

std::shared_ptr<KRFtpManager::Contribution>
KRFtpManager::contributionOf(const net::FtpUploadRequest& request) const {
    const auto found = byRequest_.find(request.identifier);
    return found == byRequest_.end() ? nullptr : found->second;
}

void KRFtpManager::didStartRequest(const net::FtpUploadRequest& request) {
    platform::assertMainThread();
    platform::logf("--> FTP Start request: UUID = %s", request.identifier.c_str());
    if (isJson(request)) return;
    if (auto block = onFtpStarted()) block();
}

void KRFtpManager::didCompletePercent(float fraction, const net::FtpUploadRequest& request) {
    platform::assertMainThread();
    platform::logf("FTP ---> Percent complete = %f", static_cast<double>(fraction));
    if (isJson(request)) return;
    if (auto block = onFtpProgress()) block(fraction);
}

void KRFtpManager::didCompleteUploadRequest(const net::FtpUploadRequest& request) {
    platform::assertMainThread();
    platform::logf("--> FTP Upload complete from %s", request.localPath.c_str());
    platform::removeFile(request.localPath);
    const auto contribution = contributionOf(request);
    byRequest_.erase(request.identifier);
    if (contribution && !isJson(request) && contribution->recording) {
        // The recording is on the server: it goes, unless a new one has taken its place since.
        const auto now = identityOf(contribution->recordingPath);
        if (now && sameFile(*now, *contribution->recording))
            platform::removeFile(contribution->recordingPath);
        contribution->recording.reset();
    }
    // The listener is thanked once the description is on the server beside the media file.
    if (!isJson(request) || !contribution) return;
    end(contribution, false);
    if (auto block = onFtpCompleted()) block();
}

void KRFtpManager::didFailRequest(const net::FtpUploadRequest& request, const net::FtpError& error) {
    platform::assertMainThread();
    platform::logf("--> FTP Request Failed: %s", error.description().c_str());
    const auto contribution = contributionOf(request);
    byRequest_.erase(request.identifier);
    if (contribution) {
        // A media file that did not arrive takes its side file with it; other contributions go on.
        if (!isJson(request) && contribution->client)
            contribution->client->cancelRequest(contribution->jsonId);
        end(contribution, true);
    }
    if (auto block = onFtpError()) block(error);
}

void KRFtpManager::end(const std::shared_ptr<Contribution>& contribution, bool failed) {
    byRequest_.erase(contribution->mediaId);
    byRequest_.erase(contribution->jsonId);
    if (contribution->folder.empty()) return;
    // A failed upload leaves its files unsent and in place (the recording itself always stays with
    // its caller) until the next contribution goes out.
    if (failed) {
        failedFolders_.push_back({contribution->folder, std::move(contribution->hold)});
        return;
    }
    removeFolder(contribution->folder);
    contribution->hold.release();
}

void KRFtpManager::removeFolder(const std::string& folder) {
    // The folder holds only files made for its upload.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) platform::logf("Upload folder %s not removed: %s", folder.c_str(), error.message().c_str());
}

void KRFtpManager::removeStaleFolders() {
    platform::removeLeftovers(platform::Folders::temporary(), platform::LeftoverKind::Folder,
                              isContributionFolder, "a contribution that was not sent");
}

void KRFtpManager::reportError(const net::FtpError& error) {
    platform::logf("--> FTP Request Failed: %s", error.description().c_str());
    if (auto block = onFtpError()) block(error);
}

void KRFtpManager::requestLoginDetails(LoginCompletion completion) {
    platform::assertMainThread();
    settings_.fetch(&KRFtpManager::parseLoginXml,
                    [completion = std::move(completion)](KRSettingsDocument::Result result) {
                        if (completion) completion(std::move(result));
                    });
}

std::optional<KRFtpManager::Login> KRFtpManager::parseLoginXml(std::string_view bytes) {
    return KRSettingsDocument::parse(bytes, "upload", [](const pugi::xml_node& upload) {
        Login login;
        const auto server = KRSettingsDocument::childText(upload, "server");
        if (!server) return login;
        login["server"] = *server;
        login["user"] = KRSettingsDocument::childText(upload, "user").value_or("");
        login["pass"] = KRSettingsDocument::childText(upload, "password").value_or("");
        return login;
    });
}

void KRFtpManager::setOnFtpStarted(StartedBlock block) {
    platform::assertMainThread();
    std::lock_guard lock(blocksMutex_);
    onFtpStarted_ = std::move(block);
}
void KRFtpManager::setOnFtpCompleted(CompletedBlock block) {
    platform::assertMainThread();
    std::lock_guard lock(blocksMutex_);
    onFtpCompleted_ = std::move(block);
}
void KRFtpManager::setOnFtpError(ErrorBlock block) {
    platform::assertMainThread();
    std::lock_guard lock(blocksMutex_);
    onFtpError_ = std::move(block);
}
void KRFtpManager::setOnFtpProgress(ProgressBlock block) {
    platform::assertMainThread();
    std::lock_guard lock(blocksMutex_);
    onFtpProgress_ = std::move(block);
}
KRFtpManager::StartedBlock KRFtpManager::onFtpStarted() const {
    std::lock_guard lock(blocksMutex_);
    return onFtpStarted_;
}
KRFtpManager::CompletedBlock KRFtpManager::onFtpCompleted() const {
    std::lock_guard lock(blocksMutex_);
    return onFtpCompleted_;
}
KRFtpManager::ErrorBlock KRFtpManager::onFtpError() const {
    std::lock_guard lock(blocksMutex_);
    return onFtpError_;
}
KRFtpManager::ProgressBlock KRFtpManager::onFtpProgress() const {
    std::lock_guard lock(blocksMutex_);
    return onFtpProgress_;
}
