#pragma once
// Uploads a listener's Speak Up contribution to the broadcaster's FTP server: for every contribution
// it fetches the login from the settings document's "upload" element, uploads the media file under a
// name made of the contribution's metadata, then a side file "data.json" with the description, and
// tells the Speak Up screen through four blocks: started, progress (of the media file), completed
// (once both files are on the server) and error.
//
// Thread rules: main thread only. Every report reaches the blocks on the main loop, never inline;
// a block that is not set is skipped. The blocks are replaced whole under a lock.
// The login and the settings document are never logged; the login is held in memory only. It sits
// in the broadcaster's public settings document: that is how its server is reached.

#include "net/FtpClient.hpp"
#include "platform/Value.hpp"
#include "platform/WorkHold.hpp"
#include "radio/store/KRSettingsDocument.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KRFtpManager : public net::FtpClientDelegate {
public:
    using Metadata = platform::Dictionary; // "station", "name", "phone", "description", "media"
    using Login = platform::Dictionary;    // "server", "user", "pass"
    using StartedBlock = std::function<void()>;
    using CompletedBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const net::FtpError&)>;
    using ProgressBlock = std::function<void(float fraction)>;
    using LoginCompletion = std::function<void(std::optional<Login>)>;

    // Made on first use, kept for the process.
    static KRFtpManager& sharedManager();
    // Tests: drops the shared instance (and its uploads); the next use makes a fresh one.
    static void resetSharedManager();

    KRFtpManager();
    ~KRFtpManager() override;
    KRFtpManager(const KRFtpManager&) = delete;
    KRFtpManager& operator=(const KRFtpManager&) = delete;

    // Uploads the local file at path (a recording) as it is at the call, and deletes it once it is
    // on the server (unless a new file has taken its place since); fileName gives only the remote
    // extension. completed is never called: the four blocks report.
    void sendFile(const std::string& path, const std::string& fileName, const Metadata& metadata,
                  const std::function<void()>& completed = {});
    // Writes bytes to a file named fileName in a folder of this contribution's own and uploads it
    // (photos "photo.jpg", videos "video.mov").
    void sendData(std::string bytes, const std::string& fileName, const Metadata& metadata,
                  const std::function<void()>& completed = {});

    // "station,yyyyMMddHHmmss,media,name,phone,email,vendor id.ext": every field one safe path
    // segment without commas; a missing value reads (null). The time is local, of moment.
    static std::string remoteFileWithFilename(std::string_view fileName, const Metadata& metadata,
                                              platform::Moment moment);
    static std::string remoteFileWithFilename(std::string_view fileName, const Metadata& metadata);

    // The settings-document fetch for this reader: the completion gets the login, an empty one when
    // the document has no usable "upload" element, or nullopt when the fetch or the parse failed.
    void requestLoginDetails(LoginCompletion completion);
    // "server", "user" and "pass" when the "upload" element has a "server"; missing "user" or
    // "password" read as empty.
    static std::optional<Login> parseLoginXml(std::string_view bytes);

    // Removes the folders of contributions that an earlier run could not send (their recordings,
    // photos and side files), which only that run would have removed; the folders of a run that is
    // still sending are held by it and stay. The app calls it as it starts.
    static void removeStaleFolders();

    // The client made with the first login that arrived, kept for the process; nullptr before.
    net::FtpClient* manager() const { return manager_.get(); }
    // Time-outs and trust of the clients made from here on (tests, the headless client).
    void setFtpOptions(net::FtpOptions options) { options_ = std::move(options); }

    void setOnFtpStarted(StartedBlock block);
    void setOnFtpCompleted(CompletedBlock block);
    void setOnFtpError(ErrorBlock block);
    void setOnFtpProgress(ProgressBlock block);
    StartedBlock onFtpStarted() const;
    CompletedBlock onFtpCompleted() const;
    ErrorBlock onFtpError() const;
    ProgressBlock onFtpProgress() const;

    // The FTP client's reports.
    void didStartRequest(const net::FtpUploadRequest& request) override;
    void didCompletePercent(float fraction, const net::FtpUploadRequest& request) override;
    void didCompleteUploadRequest(const net::FtpUploadRequest& request) override;
    void didFailRequest(const net::FtpUploadRequest& request, const net::FtpError& error) override;

    static constexpr std::string_view JsonIdentifier = "json";

private:
    struct Contribution;

    void send(std::shared_ptr<Contribution> contribution);
    void loginArrived(const std::shared_ptr<Contribution>& contribution, const std::optional<Login>& login);
    net::FtpClient& clientFor(const Login& login);
    // Writes the side file and queues its upload behind the media file.
    bool addJsonRequestForMetadata(const Metadata& metadata, Contribution& contribution);
    std::shared_ptr<Contribution> contributionOf(const net::FtpUploadRequest& request) const;
    // The contribution's folder goes, or stays until the next send (or the next run's start) when
    // its upload failed.
    void end(const std::shared_ptr<Contribution>& contribution, bool failed);
    static void removeFolder(const std::string& folder);
    void reportError(const net::FtpError& error);

    KRSettingsDocument settings_;
    net::FtpOptions options_;
    std::unique_ptr<net::FtpClient> manager_;
    std::map<std::string, std::shared_ptr<Contribution>, std::less<>> byRequest_;
    // Folders of failed contributions, kept (and held) until the next send; a later run removes what
    // is left once this one has ended.
    struct FailedFolder {
        std::string path;
        platform::WorkHold hold;
    };
    std::vector<FailedFolder> failedFolders_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    mutable std::mutex blocksMutex_;
    StartedBlock onFtpStarted_;
    CompletedBlock onFtpCompleted_;
    ErrorBlock onFtpError_;
    ProgressBlock onFtpProgress_;
};
