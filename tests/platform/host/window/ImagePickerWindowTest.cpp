// The desktop picker of the window host: choosing a photo opens the file dialog in the user's
// pictures folder, offering pictures and videos; closing it reports nothing; without a camera,
// taking a photo fails with the listener's text.

#include "MainContextWait.hpp"
#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "XInput.hpp"
#include "host/GtkImagePicker.hpp"
#include "host/GtkWindowHost.hpp"
#include "platform/ManualRunLoop.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

testsupport::PrivateDisplay& display() {
    static testsupport::PrivateDisplay d;
    return d;
}

// The file dialog among the open windows, if one is open.
GtkFileChooser* openChooser() {
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(windows, i));
        g_object_unref(window);
        if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_visible(window)) return GTK_FILE_CHOOSER(window);
    }
    return nullptr;
}

class ImagePickerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display().ok()) GTEST_SKIP() << "no X server could start: " << display().error();
        // The scale of the other window tests: GTK keeps the first it was started with.
        setenv("GDK_SCALE", "2", 1);
        if (!host::GtkWindowHost::initialize())
            GTEST_SKIP() << "GTK could not open display " << display().name();
        // A pictures folder of the test's own, named as the desktop's user-dirs file names it.
        std::filesystem::create_directories(folder.file("Bilder"));
        std::ofstream(folder.file("user-dirs.dirs"))
            << "XDG_PICTURES_DIR=\"" << folder.file("Bilder") << "\"\n";
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        g_reload_user_special_dirs_cache();
        host = std::make_unique<host::GtkWindowHost>(host::PhoneSize, "test");
        host->show();
        delegate.didFinishPicking = [this](const ui::ImagePicker::Picked&) { ++reports; };
        delegate.didCancel = [this] { ++reports; };
        delegate.didFail = [this](const std::string& message) { failures.push_back(message); };
    }
    void TearDown() override {
        host.reset();
        windowtest::settle(0.05);
    }

    testsupport::TempFolder folder;
    std::unique_ptr<host::GtkWindowHost> host;
    ui::ImagePicker::Delegate delegate;
    int reports = 0;
    std::vector<std::string> failures;
};

TEST_F(ImagePickerWindowTest, ChoosingAPhotoOpensTheFileDialogInThePicturesFolder) {
    auto& picker = ui::ImagePicker::shared();
    ASSERT_TRUE(dynamic_cast<host::GtkImagePicker*>(&picker));
#if defined(__SANITIZE_ADDRESS__)
    // The dialog's cloud-folder sidebar keeps paths it built for the life of the process; the
    // library has no frame pointers, so a suppression by name cannot match its stacks.
    __lsan::ScopedDisabler keptByTheDialog;
#endif
    picker.present({.source = ui::ImagePicker::Source::SavedPhotos}, delegate);
    EXPECT_TRUE(picker.isPresented());
    ASSERT_TRUE(testsupport::runMainContextUntil([] { return openChooser() != nullptr; }, 10));
    GtkFileChooser* chooser = openChooser();
    GFile* current = nullptr;
    // The dialog takes its folder once it has read it.
    testsupport::runMainContextUntil([&] { return (current = gtk_file_chooser_get_current_folder(chooser)); },
                                     5);
    ASSERT_TRUE(current);
    char* path = g_file_get_path(current);
    EXPECT_EQ(std::string(path), folder.file("Bilder"));
    g_free(path);
    g_object_unref(current);
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    ASSERT_TRUE(filter);
    EXPECT_STREQ(gtk_file_filter_get_name(filter), "Bilder og videoer");

    picker.dismiss();
    windowtest::settle(0.2);
    EXPECT_FALSE(openChooser());
    EXPECT_FALSE(picker.isPresented());
    EXPECT_EQ(reports, 0);
}

TEST_F(ImagePickerWindowTest, WithoutACameraTakingAPhotoFails) {
    if (!media::Camera::devices().empty()) GTEST_SKIP() << "this machine has a camera";
    auto& picker = ui::ImagePicker::shared();
    EXPECT_FALSE(picker.isSourceTypeAvailable(ui::ImagePicker::Source::Camera));
    picker.present({.source = ui::ImagePicker::Source::Camera}, delegate);
    ASSERT_TRUE(testsupport::runMainContextUntil([&] { return !failures.empty(); }, 5));
    EXPECT_EQ(failures, std::vector<std::string>{ui::ImagePicker::kNoCameraMessage});
    EXPECT_EQ(reports, 0);
}

} // namespace
