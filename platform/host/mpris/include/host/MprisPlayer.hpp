#pragma once
// The app as a media player on the desktop's session bus (MPRIS 2, "org.mpris.MediaPlayer2.skora"):
// panels and media keys see what plays (title, artist, album, artwork address) and whether it
// plays; their Play, Pause, PlayPause and Stop arrive as ui::postRemoteEvent(...). Next, Previous,
// Seek and the rest are accepted and do nothing (the player says it cannot). Main thread only;
// bus calls are served on the main loop's GLib context.
//
//   host::MprisPlayer mpris;
//   mpris.start();                                     // no session bus: a log line, nothing else
//   mpris.setMetadata({.title = "Morning", .artist = "Anna"});
//   mpris.setPlaybackStatus(host::MprisPlayer::Status::Playing);

#include <gio/gio.h>
#include <string>

namespace host {

class MprisPlayer {
public:
    struct Metadata {
        std::string title;
        std::string artist;
        std::string album;
        std::string artUrl; // a file:// address; others are not shown
        bool operator==(const Metadata&) const = default;
    };
    enum class Status { Stopped, Playing, Paused };

    static constexpr const char* BusName = "org.mpris.MediaPlayer2.skora";
    static constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";

    MprisPlayer();
    ~MprisPlayer(); // leaves the bus
    MprisPlayer(const MprisPlayer&) = delete;
    MprisPlayer& operator=(const MprisPlayer&) = delete;

    // Joins the session bus (or the connection given, for tests); false with a log line when there
    // is none or the objects cannot be exported.
    bool start(GDBusConnection* connection = nullptr);

    void setMetadata(const Metadata& metadata);
    void setPlaybackStatus(Status status);
    const Metadata& metadata() const { return metadata_; }
    Status playbackStatus() const { return status_; }
    // The name owned on the bus: BusName, or BusName with ".instance<pid>" when another copy of the
    // app holds it; empty until owned.
    const std::string& ownedName() const { return ownedName_; }

private:
    static void onMethodCall(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                             GDBusMethodInvocation*, gpointer);
    static GVariant* onGetProperty(GDBusConnection*, const char*, const char*, const char*, const char*,
                                   GError**, gpointer);
    static void onNameAcquired(GDBusConnection*, const char*, gpointer);
    static void onNameLost(GDBusConnection*, const char*, gpointer);

    GVariant* property(const std::string& interface, const std::string& name) const;
    GVariant* metadataVariant() const;
    void announce(const char* property);
    void ownName(const std::string& name);
    void leave();

    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* introspection_ = nullptr;
    unsigned rootRegistration_ = 0;
    unsigned playerRegistration_ = 0;
    unsigned nameOwner_ = 0;
    bool triedInstanceName_ = false;
    std::string ownedName_;
    Metadata metadata_;
    Status status_ = Status::Stopped;
    unsigned trackNumber_ = 0; // each new metadata is a new track for the desktop
};

} // namespace host
