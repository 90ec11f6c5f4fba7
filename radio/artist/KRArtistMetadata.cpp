/*
 * Fills one artist document source by source: each add method reads one object of the service's
 * answer through KRArtistMetadataReading and stores its entry. Most of them mark the document as
 * holding data before deciding whether the entry is worth keeping. hasInfoSections then combines
 * that mark with the biography.
 */
#include "radio/artist/KRArtistMetadata.hpp"

#include "platform/Log.hpp"
#include "radio/artist/KRArtistMetadataReading.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

using platform::Value;
using R = KRArtistMetadataReading;

bool KRArtistMetadata::hasInfoSections() const {
    // Of the plain texts only the biography counts; a name or a bio link alone does not open the
    // sections.
    return dataAvailable || !bio.empty();
}

void KRArtistMetadata::addYouTubeMetdata(const Value& video) {
    dataAvailable = true;
    platform::logf("YouTube metadata = %s", video.toJson().c_str());
    // The list is created before the entry is checked, so a video without image or url leaves an
    // empty list rather than nullopt.
    if (!youTube) youTube.emplace();
    KRArtistMetadataYouTube entry{R::text(video, "Image"), R::text(video, "Title"), R::text(video, "Url")};
    if (!entry.image.empty() && !entry.url.empty()) youTube->push_back(std::move(entry));
}

void KRArtistMetadata::addGoogleImage(const Value& image) {
    dataAvailable = true;
    KRArtistMetadataImage entry;
    entry.fromDictionary(image);
    googleImages.push_back(std::move(entry));
}

void KRArtistMetadata::addTwitterMetadata(const Value& post) {
    dataAvailable = true;
    twitter.push_back({R::text(post, "post"), R::moment(post, "postdate")});
}

void KRArtistMetadata::addFacebookMetadata(const Value& post) {
    dataAvailable = true;
    // Each call replaces the stored post as a whole, and an empty post clears any post kept
    // before.
    KRArtistMetadataFacebook entry;
    entry.facebookName = R::text(post, "Facebookname");
    entry.facebookMessage = R::text(post, "Message");
    entry.photoUrl = R::text(post, "Photo");
    entry.likes = R::int32(post, "Likes");
    entry.link = R::text(post, "Link");
    entry.postDate = R::moment(post, "Postdate");
    entry.comments = KRArtistMetadataComment::commentsOf(post);
    // A post with neither text nor photo has nothing to show.
    if (entry.facebookMessage.empty() && entry.photoUrl.empty())
        facebook.reset();
    else
        facebook = std::move(entry);
}

void KRArtistMetadata::addInstagramMetadata(const Value& photo) {
    const Value& image = NSDictionaryNotNull::valueIfNotNull(photo, "Image");
    // Unlike the other readers, a photo without an "Image" value returns before marking the
    // document as holding data.
    if (image.isNull()) return;
    dataAvailable = true;
    KRArtistMetadataInstagram entry;
    entry.photoUrl = R::text(image, "Url");
    entry.caption = R::text(photo, "Caption");
    entry.likes = R::int32(photo, "Likes");
    entry.comments = KRArtistMetadataComment::commentsOf(photo);
    instagram = std::move(entry);
}
