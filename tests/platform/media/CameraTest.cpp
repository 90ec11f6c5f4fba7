// Without a camera: nothing is listed, and a still or a film fails with a reason and leaves no file.
// The film writer that a camera films through makes a whole QuickTime file, and only at its end.

#include "media/Camera.hpp"

#include "TempFolder.hpp"
#include "media/VideoFileWriter.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/Folders.hpp"
#include "platform/ManualRunLoop.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(CameraTest, OnlyVideoCaptureDevicesCount) {
    testsupport::TempFolder folder;
    // video0 is a regular file and video1 a link to a device that is no camera; devices() lists
    // neither.
    std::ofstream(folder.file("video0")) << "not a device";
    ASSERT_EQ(::symlink("/dev/null", folder.file("video1").c_str()), 0); // a device, but no camera
    EXPECT_TRUE(media::Camera::devices(folder.path()).empty());
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(media::Camera::devices(folder.file("missing")).empty());
}

TEST(CameraTest, WithoutACameraNothingIsTakenOrFilmed) {
    platform::ScopedManualRunLoop loop;
    testsupport::TempFolder folder;
    std::string error;
    // The device path names nothing that exists, so the still fails at once.
    EXPECT_FALSE(media::Camera::takeStill(folder.file("video0"), error));
    EXPECT_FALSE(error.empty());
    error.clear();
    const std::string film = folder.file("camera.mov");
    // /dev/null opens but is not a camera, so filming fails before any film or hidden part is
    // written.
    EXPECT_FALSE(media::Camera::recordVideo("/dev/null", film, 180, {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::fileExists(film));
    EXPECT_FALSE(platform::fileExists(folder.file(".camera.mov.part")));
}

TEST(VideoFileWriterTest, WritesAWholeFilmOnlyAtItsEnd) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("film.mov");
    const std::string part = folder.file(".film.mov.part");
    media::VideoFileWriter writer;
    std::string error;
    // The writer takes the path, the picture size and a rate.
    ASSERT_TRUE(writer.open(path, 64, 48, 10, error)) << error;
    // Camera pictures come in the camera's format; the writer converts them.
    auto picture = media::ffmpeg::makeFrame();
    picture->width = 64;
    picture->height = 48;
    picture->format = AV_PIX_FMT_YUYV422;
    ASSERT_GE(av_frame_get_buffer(picture.get(), 0), 0);
    // Twenty pictures stamped 0.0 to 1.9 s should give a film of about 2 s, which the duration
    // check allows 0.15 s around.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(writer.write(*picture, i / 10.0, error)) << error;
    // While writing, only the hidden part exists; finish() must remove it and leave the film under
    // its own name.
    EXPECT_TRUE(platform::fileExists(part));
    EXPECT_FALSE(platform::fileExists(path));
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_FALSE(platform::fileExists(part));

    AVFormatContext* raw = nullptr;
    ASSERT_EQ(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0);
    media::ffmpeg::Input input(raw);
    ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
    // The MOV and MP4 family share one demuxer, which reports this combined name.
    EXPECT_STREQ(raw->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2");
    ASSERT_EQ(raw->nb_streams, 1u);
    EXPECT_EQ(raw->streams[0]->codecpar->codec_id, AV_CODEC_ID_MPEG4);
    EXPECT_EQ(raw->streams[0]->codecpar->width, 64);
    EXPECT_NEAR(double(raw->duration) / AV_TIME_BASE, 2.0, 0.15);
}

TEST(VideoFileWriterTest, AWriterDroppedBeforeTheEndLeavesNothing) {
    testsupport::TempFolder folder;
    std::string error;
    {
        // Destroyed without finish(), the writer must remove its hidden part, and no film appears.
        media::VideoFileWriter writer;
        ASSERT_TRUE(writer.open(folder.file("film.mov"), 64, 48, 10, error)) << error;
    }
    EXPECT_FALSE(platform::fileExists(folder.file("film.mov")));
    EXPECT_FALSE(platform::fileExists(folder.file(".film.mov.part")));
}

} // namespace
