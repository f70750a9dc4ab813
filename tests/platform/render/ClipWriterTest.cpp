// Clips: frames handed to the writer come back from the file, read with the same library, in
// their number, size, times and pictures; a clip that cannot be written says why, leaves no
// file behind and lets the game go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/render/ClipReader.h"
#include "platform/render/ClipWriter.h"
#include "platform/render/Image.h"
#include "support/TempDir.h"

namespace td {
namespace {

/// Frame I of a test clip: its left half red, the right half a grey that brightens frame by frame.
Image Frame(int width, int height, int i) {
  Image image = Image::Filled(width, height, Color32(200, 30, 30, 255));
  for (int y = 0; y < height; ++y) {
    for (int x = width / 2; x < width; ++x) image.SetPixel(x, y, Color32(20 * i, 20 * i, 20 * i, 255));
  }
  image.SetPixel(0, 0, Color32(0, 0, 255, 255));  // bottom-left: the rows keep their order
  return image;
}

void WaitDone(const ClipWriter& writer) {
  while (!writer.done()) std::this_thread::yield();
}

TEST(ClipWriter, FramesComeBackInTheirNumberSizeTimesAndPictures) {
  TempDir dir;
  constexpr int kWidth = 64, kHeight = 96, kFrames = 9, kMs = 66;
  std::string error;
  std::unique_ptr<ClipWriter> writer = ClipWriter::Start(dir.File("c.webp"), kWidth, kHeight, kMs, kFrames, error);
  ASSERT_NE(writer, nullptr) << error;
  EXPECT_FALSE(writer->Add(Image::Filled(kWidth + 2, kHeight, Color32(0, 0, 0, 255)))) << "a frame of another size";
  for (int i = 0; i < kFrames; ++i) {
    const Image frame = Frame(kWidth, kHeight, i);
    while (!writer->Add(frame)) std::this_thread::yield();  // the queue is full: later
  }
  writer->Close();
  WaitDone(*writer);
  ASSERT_FALSE(writer->failed()) << writer->error();
  EXPECT_EQ(writer->progress(), 1.0f);

  const std::optional<Clip> clip = ReadClip(dir.File("c.webp"), true, error);
  ASSERT_TRUE(clip.has_value()) << error;
  EXPECT_EQ(clip->width, kWidth);
  EXPECT_EQ(clip->height, kHeight);
  ASSERT_EQ(clip->frames.size(), static_cast<size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(clip->timestamps[static_cast<size_t>(i)], (i + 1) * kMs) << i;
  // Lossy, but the picture is the one handed over: red on the left, the grey of its frame on the right.
  for (int i : {0, kFrames - 1}) {
    const Image& image = clip->frames[static_cast<size_t>(i)];
    const Color32 left = image.Pixel(kWidth / 4, kHeight / 2), right = image.Pixel(3 * kWidth / 4, kHeight / 2);
    EXPECT_GT(left.r, 150) << i;
    EXPECT_LT(left.g, 80) << i;
    EXPECT_NEAR(right.r, 20 * i, 24) << i;
    EXPECT_GT(image.Pixel(1, 1).b, image.Pixel(1, kHeight - 2).b) << "the blue corner stays at the bottom";
  }
}

TEST(ClipWriter, AClipThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
  TempDir dir;
  std::string error;
  // No such folder, and a folder in the file's place: known before a frame is drawn.
  for (const std::string& path : {dir.File("missing/c.webp"), dir.path()}) {
    EXPECT_EQ(ClipWriter::Start(path, 32, 32, 66, 4, error), nullptr) << path;
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  }
  // A full disk: the file opens, its writing fails at the end.
  if (std::filesystem::exists("/dev/full")) {
    std::unique_ptr<ClipWriter> writer = ClipWriter::Start("/dev/full", 32, 32, 66, 2, error);
    ASSERT_NE(writer, nullptr) << error;
    for (int i = 0; i < 2; ++i) {
      while (!writer->Add(Frame(32, 32, i))) std::this_thread::yield();
    }
    writer->Close();
    WaitDone(*writer);
    EXPECT_TRUE(writer->failed());
    EXPECT_NE(writer->error().find("failed"), std::string::npos) << writer->error();
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "only a file of its own is removed";
  }
  // Abandoned before it was closed: no file is left.
  {
    std::unique_ptr<ClipWriter> writer = ClipWriter::Start(dir.File("gone.webp"), 32, 32, 66, 4, error);
    ASSERT_NE(writer, nullptr);
    writer->Add(Frame(32, 32, 0));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone.webp")));
}

}  // namespace
}  // namespace td
