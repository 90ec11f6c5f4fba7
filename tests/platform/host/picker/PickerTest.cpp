// What a picked file becomes: pictures of any format decoded (and sent as JPEG), videos passed on as
// their file within the size and length limits, everything else refused with the listener's text;
// and the scripted picker that screen tests use.

#include "TempFolder.hpp"
#include "host/HeadlessImagePicker.hpp"
#include "host/PickedFile.hpp"
#include "media/VideoFileWriter.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/ManualRunLoop.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using host::HeadlessImagePicker;
using host::readPickedFile;
using ui::ImagePicker;
using Kind = ImagePicker::Picked::Kind;

namespace {

// A grey film of the given length at one picture a second (small and quick to write).
void writeFilm(const std::string& path, int seconds) {
    media::VideoFileWriter writer;
    std::string error;
    // The 1 matches the one-picture-a-second rate that the frame indices written below assume.
    ASSERT_TRUE(writer.open(path, 64, 48, 1, error)) << error;
    media::ffmpeg::Frame picture = media::ffmpeg::makeFrame();
    picture->width = 64;
    picture->height = 48;
    // In YUV420P the two chroma planes have half the rows, hence 24 against 48 at the fill below.
    // A value of 128 in all three planes is a mid grey with no colour.
    picture->format = AV_PIX_FMT_YUV420P;
    // Alignment 0 lets FFmpeg choose it, so linesize can exceed the width; the fill uses linesize
    // for that reason.
    ASSERT_GE(av_frame_get_buffer(picture.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::fill_n(picture->data[plane], picture->linesize[plane] * (plane ? 24 : 48), std::uint8_t(128));
    // Frames go at times 0 through seconds inclusive: 3 writes four frames at 0, 1, 2 and 3, the
    // last at the requested length.
    for (int i = 0; i <= seconds; ++i)
        ASSERT_TRUE(writer.write(*picture, i, error)) << error;
    // A film is only read after finish has succeeded.
    ASSERT_TRUE(writer.finish(error)) << error;
}

// A 2 x 1 BMP, left pixel red, right pixel blue: a format only the desktop's image loaders read.
std::string bmp() {
    std::string b = "BM";
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [&](std::uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    // 14 + 40 + 8 = 62 is the file's total length: the file header, the 40-byte info header and
    // the pixel row.
    le32(14 + 40 + 8), le32(0), le32(14 + 40);
    // Width 2, height 1 and 24 bits per pixel. The 8 is the row's size: 2 pixels of 3 bytes each,
    // padded to a multiple of 4.
    le32(40), le32(2), le32(1), le16(1), le16(24), le32(0), le32(8), le32(2835), le32(2835), le32(0), le32(0);
    b += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8); // BGR red, BGR blue, row padding
    return b;
}

class PickedFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
        return folder.file(name);
    }
    testsupport::TempFolder folder;
};

TEST_F(PickedFileTest, PicturesOfAnyFormatArriveDecodedAndSendAsJpeg) {
    auto source = ui::Image::create(40, 30, 1.0, true);
    ASSERT_TRUE(source);
    const std::string png = folder.file("photo.png");
    ASSERT_TRUE(source->writePng(png));
    const std::string jpeg = write("photo.jpg", *source->jpegData(0.9));
    // BMP is the one source here not written by ui::Image itself.
    const std::string other = write("photo.bmp", bmp());
    for (const auto& path : {png, jpeg, other}) {
        auto file = readPickedFile(path);
        ASSERT_TRUE(file.picked) << path << ": " << file.failure;
        EXPECT_EQ(file.picked->kind, Kind::Image) << path;
        ASSERT_TRUE(file.picked->originalImage) << path;
        // A picked file never carries an edited picture.
        EXPECT_FALSE(file.picked->editedImage);
        // The upload's JPEG of it reads back as the same picture.
        auto sent = file.picked->originalImage->jpegData(0.8);
        ASSERT_TRUE(sent) << path;
        auto back = ui::Image::decode(*sent);
        ASSERT_TRUE(back) << path;
        // The JPEG made for sending decodes back at the picked picture's width.
        EXPECT_EQ(back->pixelWidth(), file.picked->originalImage->pixelWidth()) << path;
    }
    auto decoded = readPickedFile(other).picked->originalImage;
    ASSERT_EQ(decoded->pixelWidth(), 2);
    // Red on the left and blue on the right show that the BGR byte order was decoded the right way
    // round.
    EXPECT_GT(decoded->pixel(0, 0).red, 0.9);
    EXPECT_GT(decoded->pixel(1, 0).blue, 0.9);
}

TEST_F(PickedFileTest, AVideoIsPassedOnAsItsFileWithinTheLimits) {
    const std::string film = folder.file("film.mov");
    writeFilm(film, 3);
    auto file = readPickedFile(film);
    ASSERT_TRUE(file.picked) << file.failure;
    EXPECT_EQ(file.picked->kind, Kind::Movie);
    EXPECT_EQ(file.picked->moviePath, film);
    EXPECT_FALSE(file.picked->originalImage);

    const std::string longFilm = folder.file("long.mov");
    // Two seconds past kMaxVideoSeconds is refused with the too-long text.
    writeFilm(longFilm, int(ImagePicker::kMaxVideoSeconds) + 2);
    EXPECT_EQ(readPickedFile(longFilm).failure, ImagePicker::kVideoTooLongMessage);

    // Same film, grown past the size limit (sparse: nothing is written).
    const std::string bigFilm = folder.file("big.mov");
    writeFilm(bigFilm, 3);
    // Grown to one byte over kMaxVideoBytes, the film is refused by its size alone, since its
    // content is the same three-second film as above.
    ASSERT_EQ(::truncate(bigFilm.c_str(), off_t(ImagePicker::kMaxVideoBytes) + 1), 0);
    EXPECT_EQ(readPickedFile(bigFilm).failure, ImagePicker::kVideoTooLargeMessage);
}

TEST_F(PickedFileTest, AnythingElseIsRefusedWithTheListenersText) {
    const std::string film = folder.file("film.mov");
    // A real film gives the playlist below something it could open.
    writeFilm(film, 1);
    for (const auto& path : {
             // Plain text, a JPEG cut off after its first bytes, a playlist, a missing file and a
             // folder all give no pick and kUnreadableMessage.
             write("notes.txt", "not a picture"),
             write("half.jpg", std::string("\xFF\xD8\xFF\xE0", 4)),
             // A playlist would make the reader open what it names.
             write("list.m3u8",
                   "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + film + "\n#EXT-X-ENDLIST\n"),
             folder.file("missing.png"),
             folder.path(),
         }) {
        auto file = readPickedFile(path);
        EXPECT_FALSE(file.picked) << path;
        EXPECT_EQ(file.failure, ImagePicker::kUnreadableMessage) << path;
    }
}

class HeadlessImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each callback only records what arrives, so the tests can count deliveries after running
        // the loop.
        delegate.didFinishPicking = [this](const ImagePicker::Picked& p) { picked.push_back(p); };
        delegate.didCancel = [this] { ++cancels; };
        delegate.didFail = [this](const std::string& message) { failures.push_back(message); };
    }
    // Members are destroyed in reverse order, so the run loop outlives the picker and the
    // delegate.
    platform::ScopedManualRunLoop loop;
    testsupport::TempFolder folder;
    HeadlessImagePicker picker;
    ImagePicker::Delegate delegate;
    std::vector<ImagePicker::Picked> picked;
    std::vector<std::string> failures;
    int cancels = 0;
};

TEST_F(HeadlessImagePickerTest, DeliversWhatWasQueuedLaterOnTheLoop) {
    const std::string film = folder.file("film.mov");
    writeFilm(film, 1);
    // Both a file and a cancel are queued before presenting; each present below receives one of
    // them, in queue order.
    picker.queueFile(film);
    picker.queueCancel();
    picker.present({}, delegate);
    EXPECT_TRUE(picker.isPresented());
    EXPECT_TRUE(picked.empty()); // never inside present()
    loop->runUntilIdle();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].moviePath, film);
    // Delivering the film ends the presentation.
    EXPECT_FALSE(picker.isPresented());

    picker.present({}, delegate);
    loop->runUntilIdle();
    EXPECT_EQ(cancels, 1);
    // requests records each present call: two here.
    EXPECT_EQ(picker.requests().size(), 2u);
}

TEST_F(HeadlessImagePickerTest, WithoutACameraTakingAPhotoFailsWithTheNoCameraText) {
    EXPECT_FALSE(picker.isSourceTypeAvailable(ImagePicker::Source::Camera));
    EXPECT_TRUE(picker.isSourceTypeAvailable(ImagePicker::Source::SavedPhotos));
    // The camera request fails, and the failure is reported only once the loop runs.
    picker.present({.source = ImagePicker::Source::Camera}, delegate);
    loop->runUntilIdle();
    EXPECT_EQ(failures, std::vector<std::string>{ImagePicker::kNoCameraMessage});
    EXPECT_TRUE(picked.empty());
}

TEST_F(HeadlessImagePickerTest, ADismissedPickerReportsNothing) {
    picker.queueCancel();
    picker.present({}, delegate);
    // Dismissing before the loop runs means the queued cancel is never reported.
    picker.dismiss();
    loop->runUntilIdle();
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(picker.isPresented());
}

TEST(ImagePickerTest, UntilAHostInstallsOneThereIsNoSource) {
    platform::ScopedManualRunLoop loop;
    // With no shared picker installed, shared() still answers: no camera, and a present that fails
    // with the no-camera text.
    ImagePicker::setShared(nullptr);
    std::string failure;
    EXPECT_FALSE(ImagePicker::shared().isSourceTypeAvailable(ImagePicker::Source::Camera));
    ImagePicker::shared().present({.source = ImagePicker::Source::Camera},
                                  {.didFail = [&](const std::string& m) { failure = m; }});
    loop->runUntilIdle();
    EXPECT_EQ(failure, ImagePicker::kNoCameraMessage);
}

} // namespace
