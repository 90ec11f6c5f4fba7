/*
 * Presents the desktop photo picker. Saved photos go through a modal native file chooser filtered
 * by MIME type. The camera path first asks whether to take a photo or film, then either takes a
 * still at once or records to a temporary file behind a Stop dialog. Dialogs holds the state that
 * the GTK signal handlers reach through raw pointers. Every outcome passes through take(), so each
 * presentation calls at most one delegate callback. Posted and recording callbacks lock
 * weak_from_this(), so the picker must be owned by a shared_ptr.
 */
#include "host/GtkImagePicker.hpp"

#include "host/PickedFile.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <gtk/gtk.h>

// The file chooser and message dialogs are the ones this GTK offers; later versions replace them.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace host {
namespace {

// Where a filmed video is kept until the next one replaces it (the upload reads it whole).
constexpr const char* kFilmName = "camera.mov";

// Positive response ids, which cannot clash with GTK's negative GTK_RESPONSE_* codes.
enum CameraChoice { kTakePhoto = 1, kFilm = 2 };

} // namespace

// Shared by the picker and its signal handlers, and lives as long as the picker does.
struct GtkImagePicker::Dialogs {
    GtkFileChooserNative* chooser = nullptr;
    GtkWidget* message = nullptr;
    std::unique_ptr<media::Camera> camera;
    Delegate delegate;
    bool presented = false;

    // Ends the presentation and hands the delegate out, so a block that presents again starts afresh.
    Delegate take() {
        presented = false;
        return std::exchange(delegate, {});
    }
    // The chooser holds the reference from its _new call, so it is destroyed and then unreffed.
    // Nulling the pointers makes a second call do nothing.
    void closeDialogs() {
        if (chooser) {
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
            g_object_unref(chooser);
            chooser = nullptr;
        }
        if (message) {
            gtk_window_destroy(GTK_WINDOW(message));
            message = nullptr;
        }
    }
    // Reads and checks the file on the calling thread before any callback. The delegate is taken
    // first, so a callback that presents again starts from a clean state.
    void deliverFile(const std::string& path) {
        PickedFile file = readPickedFile(path);
        Delegate d = take();
        if (file.picked) {
            if (d.didFinishPicking) d.didFinishPicking(*file.picked);
        } else if (d.didFail) {
            d.didFail(file.failure);
        }
    }
    void cancel() {
        Delegate d = take();
        if (d.didCancel) d.didCancel();
    }
    void fail(const std::string& text) {
        Delegate d = take();
        if (d.didFail) d.didFail(text);
    }
};

GtkImagePicker::GtkImagePicker(::_GtkWindow* parent)
    : parent_(parent)
    , dialogs_(std::make_unique<Dialogs>()) {}

// Releases the camera and closes any dialog without calling the delegate.
GtkImagePicker::~GtkImagePicker() {
    dialogs_->camera.reset();
    dialogs_->closeDialogs();
}

// Saved photos are always available. Any source counts as available whenever media::Camera reports
// a camera.
bool GtkImagePicker::isSourceTypeAvailable(Source source) {
    return source == Source::SavedPhotos || media::Camera::available();
}

bool GtkImagePicker::isPresented() const {
    return dialogs_->presented;
}

// Drops the delegate without calling it, so a dismissed presentation gets no didCancel.
void GtkImagePicker::dismiss() {
    dialogs_->camera.reset();
    dialogs_->closeDialogs();
    dialogs_->take();
}

// Dismissing first means that a presentation still open is silently replaced.
void GtkImagePicker::present(const Request& request, Delegate delegate) {
    dismiss();
    Dialogs& d = *dialogs_;
    d.delegate = std::move(delegate);
    d.presented = true;
    if (request.source == Source::Camera) {
        presentCamera(request);
        return;
    }
    d.chooser = gtk_file_chooser_native_new("Velg bilde eller video", parent_, GTK_FILE_CHOOSER_ACTION_OPEN,
                                            "Velg", "Avbryt");
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "Bilder og videoer");
    if (request.images) gtk_file_filter_add_mime_type(filter, "image/*");
    if (request.movies) gtk_file_filter_add_mime_type(filter, "video/*");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d.chooser), filter);
    g_object_unref(filter);
    // Falls back to the home folder when no pictures folder is configured.
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    GFile* start = g_file_new_for_path(pictures ? pictures : g_get_home_dir());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d.chooser), start, nullptr);
    g_object_unref(start);
    // Receives Dialogs directly, with no weak check. Closing the chooser first means no dialog
    // remains when the delegate runs. No file or no local path for the file counts as a cancel.
    g_signal_connect(d.chooser, "response",
                     G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                         auto* self = static_cast<Dialogs*>(data);
                         std::string path;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
                             if (char* p = file ? g_file_get_path(file) : nullptr) {
                                 path = p;
                                 g_free(p);
                             }
                             if (file) g_object_unref(file);
                         }
                         self->closeDialogs();
                         if (path.empty()) {
                             self->cancel();
                         } else {
                             self->deliverFile(path);
                         }
                     }),
                     &d);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d.chooser), true);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(d.chooser));
}

// With no device, presented turns false at once. The failure is posted so that the delegate hears
// of it after present() returns, and only while the picker still exists.
void GtkImagePicker::presentCamera(const Request& request) {
    Dialogs& d = *dialogs_;
    const auto devices = media::Camera::devices();
    if (devices.empty()) {
        platform::log("Picker: no camera");
        d.presented = false;
        platform::post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->dialogs_->fail(kNoCameraMessage);
        });
        return;
    }
    d.message = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                       "Ta et bilde eller film (opptil 3 minutter)?");
    gtk_dialog_add_button(GTK_DIALOG(d.message), "Avbryt", GTK_RESPONSE_CANCEL);
    // Cancel is always offered; Film and Ta bilde appear only for the kinds the request allows.
    if (request.movies) gtk_dialog_add_button(GTK_DIALOG(d.message), "Film", kFilm);
    if (request.images) gtk_dialog_add_button(GTK_DIALOG(d.message), "Ta bilde", kTakePhoto);
    struct Context {
        GtkImagePicker* picker;
        std::string device;
        double maxSeconds;
    };
    // Uses the first device and caps the length at kMaxVideoSeconds. The heap Context is deleted
    // by the closure's destroy notify when the handler goes away with the dialog.
    auto* context =
        new Context{this, devices.front(), std::min(request.videoMaximumDuration, kMaxVideoSeconds)};
    g_signal_connect_data(
        d.message, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
            auto* c = static_cast<Context*>(data);
            GtkImagePicker& picker = *c->picker;
            picker.dialogs_->closeDialogs();
            if (response == kTakePhoto) {
                picker.takePhoto(c->device);
            } else if (response == kFilm) {
                picker.film(c->device, c->maxSeconds);
            } else {
                picker.dialogs_->cancel();
            }
        }),
        context, +[](gpointer data, GClosure*) { delete static_cast<Context*>(data); }, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(d.message));
}

// Takes the still synchronously on the main thread. A capture or decode failure reports
// kNoCameraMessage, and the error text is discarded.
void GtkImagePicker::takePhoto(const std::string& device) {
    std::string error;
    auto jpeg = media::Camera::takeStill(device, error);
    auto image = jpeg ? ui::Image::decode(*jpeg) : nullptr;
    if (!image) {
        dialogs_->fail(kNoCameraMessage);
        return;
    }
    Picked picked;
    picked.kind = Picked::Kind::Image;
    picked.originalImage = std::move(image);
    Delegate d = dialogs_->take();
    if (d.didFinishPicking) d.didFinishPicking(picked);
}

// Each recording overwrites the same file in the temporary folder. The finish report releases the
// camera and then passes the file through readPickedFile, which applies the size and length
// limits.
void GtkImagePicker::film(const std::string& device, double maxSeconds) {
    Dialogs& d = *dialogs_;
    const std::string path = platform::joinPath(platform::Folders::temporary(), kFilmName);
    std::string error;
    media::Camera::Observer observer;
    observer.finished = [weak = weak_from_this(), path](bool ok, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->dialogs_->closeDialogs();
        self->dialogs_->camera.reset();
        if (ok) {
            self->dialogs_->deliverFile(path);
        } else {
            self->dialogs_->fail(kNoCameraMessage);
        }
    };
    // When recording cannot start, the failure is reported and no Stop dialog is shown.
    d.camera = media::Camera::recordVideo(device, path, maxSeconds, std::move(observer), error);
    if (!d.camera) {
        d.fail(kNoCameraMessage);
        return;
    }
    d.message = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                       "Filmer... (opptil 3 minutter)");
    gtk_dialog_add_button(GTK_DIALOG(d.message), "Stopp", GTK_RESPONSE_OK);
    // Any response, including closing the dialog, only asks the camera to stop.
    g_signal_connect(d.message, "response", G_CALLBACK(+[](GtkDialog*, int, gpointer data) {
                         // The camera's finish report closes the dialog and delivers the film.
                         if (auto& camera = static_cast<Dialogs*>(data)->camera) camera->stop();
                     }),
                     &d);
    gtk_window_present(GTK_WINDOW(d.message));
}

} // namespace host

G_GNUC_END_IGNORE_DEPRECATIONS
