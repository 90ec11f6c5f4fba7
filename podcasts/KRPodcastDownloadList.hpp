#pragma once
// The downloads list file "poddownloads.plist": an XML property list whose root is an array with one
// dictionary per finished download ("title", "path", "origin", "date", "imageUrl", "channelName").
// Written atomically; a file that cannot be read as such a list is moved aside with a log line, never
// silently emptied. "path" is the file's full path; the paths relative to the documents folder that
// earlier lists hold are still read.

#include "podcasts/KRPodcastDownload.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRPodcastDownloadList {
public:
    using Downloads = std::vector<std::shared_ptr<KRPodcastDownload>>;

    // file: the list file; documents: the folder that relative paths of earlier lists start from.
    KRPodcastDownloadList(std::string file, std::string documents);

    // The entries, complete with progress 1, in file order (files that are gone included; the
    // caller drops them). Nothing when the file is missing, empty or damaged.
    std::optional<Downloads> read() const;
    // The complete downloads of the list, replacing the file. False (logged) when it cannot be written.
    bool write(const Downloads& downloads) const;

    const std::string& file() const { return file_; }

private:
    void keepDamagedFile(const std::string& reason) const;

    std::string file_;
    std::string documents_;
};
