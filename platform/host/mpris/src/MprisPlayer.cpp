/*
 * Shows the player on D-Bus by exporting two interfaces at one object path, then asking for a
 * well-known name. Property reads are answered from the stored metadata and status, and a few
 * playback methods become remote events. start() must succeed before setMetadata and
 * setPlaybackStatus emit PropertiesChanged; before that they only store. leave() undoes start, and
 * the destructor calls it.
 */
#include "host/MprisPlayer.hpp"

#include "platform/Log.hpp"
#include "ui/AppEvents.hpp"

#include <unistd.h>

namespace host {

namespace {

constexpr const char* RootInterface = "org.mpris.MediaPlayer2";
constexpr const char* PlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* Identity = "Skora";

// start indexes the parsed interfaces by position, so the root interface must stay first and the
// player interface second.
constexpr const char* Introspection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// Any status other than Playing or Paused reads as "Stopped".
const char* statusText(MprisPlayer::Status status) {
    switch (status) {
    case MprisPlayer::Status::Playing:
        return "Playing";
    case MprisPlayer::Status::Paused:
        return "Paused";
    case MprisPlayer::Status::Stopped:
        break;
    }
    return "Stopped";
}

// Next, Previous, Seek and the other methods map to nothing, so they are answered but ignored.
std::optional<ui::RemoteEvent> remoteEventFor(std::string_view method) {
    if (method == "Play") return ui::RemoteEvent::Play;
    if (method == "Pause") return ui::RemoteEvent::Pause;
    if (method == "PlayPause") return ui::RemoteEvent::TogglePlayPause;
    if (method == "Stop") return ui::RemoteEvent::Stop;
    return std::nullopt;
}

// Texts from a broadcaster's documents reach the bus, whose strings must be valid UTF-8.
GVariant* textVariant(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return g_variant_new_string(text.c_str());
    // Invalid sequences are replaced with U+FFFD. g_variant_new_string copies the text, so the
    // repaired copy can be freed at once.
    char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    GVariant* variant = g_variant_new_string(valid);
    g_free(valid);
    return variant;
}

} // namespace

MprisPlayer::MprisPlayer() = default;

MprisPlayer::~MprisPlayer() {
    leave();
}

// Each step checks its handle and zeroes it afterwards. A second call, or a call after a failed
// start, finds nothing left to release.
void MprisPlayer::leave() {
    if (nameOwner_) g_bus_unown_name(nameOwner_);
    nameOwner_ = 0;
    ownedName_.clear();
    if (connection_) {
        if (rootRegistration_) g_dbus_connection_unregister_object(connection_, rootRegistration_);
        if (playerRegistration_) g_dbus_connection_unregister_object(connection_, playerRegistration_);
        g_clear_object(&connection_);
    }
    rootRegistration_ = playerRegistration_ = 0;
    if (introspection_) g_dbus_node_info_unref(introspection_);
    introspection_ = nullptr;
}

// Returns true at once when already started. A connection that is passed in gets its own
// reference, so the g_clear_object in leave balances it just like a connection from
// g_bus_get_sync.
bool MprisPlayer::start(GDBusConnection* connection) {
    if (connection_) return true;
    GError* error = nullptr;
    connection_ = connection ? G_DBUS_CONNECTION(g_object_ref(connection))
                             : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection_) {
        platform::logf("MPRIS: no session bus (%s): the desktop will not see what plays",
                       error ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    introspection_ = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    // set_property is null because every exported property is read-only. Both objects share the
    // vtable and pass this as their user data.
    static const GDBusInterfaceVTable vtable = {onMethodCall, onGetProperty, nullptr, {}};
    rootRegistration_ = g_dbus_connection_register_object(
        connection_, ObjectPath, introspection_->interfaces[0], &vtable, this, nullptr, &error);
    // The player object is registered only after the root object. A failure at either step leaves
    // playerRegistration_ at 0, so this one check covers both.
    if (rootRegistration_)
        playerRegistration_ = g_dbus_connection_register_object(
            connection_, ObjectPath, introspection_->interfaces[1], &vtable, this, nullptr, &error);
    if (!playerRegistration_) {
        platform::logf("MPRIS: cannot export the player: %s", error ? error->message : "?");
        g_clear_error(&error);
        leave();
        return false;
    }
    // Owning the name completes later on the main context; ownedName_ stays empty until
    // onNameAcquired runs.
    ownName(BusName);
    return true;
}

// With DO_NOT_QUEUE, a name that is already held ends in onNameLost rather than a wait in the
// bus's queue. Any earlier request is released first.
void MprisPlayer::ownName(const std::string& name) {
    if (nameOwner_) g_bus_unown_name(nameOwner_);
    nameOwner_ = g_bus_own_name_on_connection(connection_, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                              onNameAcquired, onNameLost, this, nullptr);
}

void MprisPlayer::onNameAcquired(GDBusConnection*, const char* name, gpointer data) {
    static_cast<MprisPlayer*>(data)->ownedName_ = name;
}

// GDBus also reports a loss when the connection closes; in that case there is nothing to retry.
// The fallback is tried only once, as a name such as BusName + ".instance4321". A second loss is
// just logged.
void MprisPlayer::onNameLost(GDBusConnection*, const char* name, gpointer data) {
    auto* self = static_cast<MprisPlayer*>(data);
    self->ownedName_.clear();
    if (!self->connection_ || g_dbus_connection_is_closed(self->connection_)) return;
    if (!self->triedInstanceName_) {
        // Another copy of the app holds the name: the convention is a name of our own beside it.
        self->triedInstanceName_ = true;
        self->ownName(std::string(BusName) + ".instance" + std::to_string(getpid()));
        return;
    }
    platform::logf("MPRIS: bus name %s not available", name);
}

// Equal metadata sends no signal and keeps the track number. Any change bumps it, so mpris:trackid
// differs from the last one.
void MprisPlayer::setMetadata(const Metadata& metadata) {
    if (metadata == metadata_) return;
    metadata_ = metadata;
    ++trackNumber_;
    announce("Metadata");
}

void MprisPlayer::setPlaybackStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    announce("PlaybackStatus");
}

// Does nothing until the player object is exported. The signal carries the one changed property
// with its value and an empty list of invalidated names; the null pointer supplies that empty "as"
// array.
void MprisPlayer::announce(const char* name) {
    if (!playerRegistration_) return;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", name, property(PlayerInterface, name));
    GError* error = nullptr;
    if (!g_dbus_connection_emit_signal(
            connection_, nullptr, ObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
            g_variant_new("(sa{sv}as)", PlayerInterface, &changed, nullptr), &error)) {
        platform::logf("MPRIS: cannot announce %s: %s", name, error ? error->message : "?");
        g_clear_error(&error);
    }
}

GVariant* MprisPlayer::metadataVariant() const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    const std::string track = "/org/skora/track/" + std::to_string(trackNumber_);
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(track.c_str()));
    if (!metadata_.title.empty())
        g_variant_builder_add(&builder, "{sv}", "xesam:title", textVariant(metadata_.title));
    if (!metadata_.artist.empty()) {
        GVariant* artist = textVariant(metadata_.artist);
        g_variant_builder_add(&builder, "{sv}", "xesam:artist",
                              g_variant_new_array(G_VARIANT_TYPE_STRING, &artist, 1));
    }
    if (!metadata_.album.empty())
        g_variant_builder_add(&builder, "{sv}", "xesam:album", textVariant(metadata_.album));
    if (metadata_.artUrl.starts_with("file://"))
        g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", textVariant(metadata_.artUrl));
    return g_variant_builder_end(&builder);
}

// Every name not matched on the root interface reads false. Player values are fixed: Position is
// 0, and the rates and Volume are 1.0.
GVariant* MprisPlayer::property(const std::string& interface, const std::string& name) const {
    if (interface == RootInterface) {
        if (name == "Identity") return g_variant_new_string(Identity);
        if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes")
            return g_variant_new_strv(nullptr, 0);
        return g_variant_new_boolean(FALSE); // CanQuit, CanRaise, HasTrackList
    }
    if (name == "PlaybackStatus") return g_variant_new_string(statusText(status_));
    if (name == "Metadata") return metadataVariant();
    if (name == "Position") return g_variant_new_int64(0);
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate" || name == "Volume")
        return g_variant_new_double(1.0);
    const bool can = name == "CanPlay" || name == "CanPause" || name == "CanControl";
    return g_variant_new_boolean(can); // CanGoNext, CanGoPrevious and CanSeek are false
}

// The new floating variant goes to GDBus, which takes ownership of it.
GVariant* MprisPlayer::onGetProperty(GDBusConnection*, const char*, const char*, const char* interface,
                                     const char* name, GError**, gpointer data) {
    return static_cast<MprisPlayer*>(data)->property(interface, name);
}

// Every method gets an empty success reply. The arguments of Seek, SetPosition and OpenUri are
// ignored.
void MprisPlayer::onMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                               GVariant*, GDBusMethodInvocation* invocation, gpointer) {
    if (auto event = remoteEventFor(method)) ui::postRemoteEvent(*event);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

} // namespace host
