// The asynchronous loader: completions arrive on the pumping thread, never inside Request;
// missing paths give nothing quietly, damaged files give nothing with a warning naming the
// path and the problem; one decode serves concurrent requests; unused resources are released.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/resources/ResourceLoader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// The callback count is read before and after Finish, which pins down when the callback runs as
// well as what it receives.
TEST(ResourceLoader, LoadsByPathWithTheCallbackOnlyInPump) {
  ResourceLoader loader(TD_TEST_CONTENT);
  std::shared_ptr<const Resource> got;
  int calls = 0;
  loader.Request("Levels/cntr00/lvl1", [&](std::shared_ptr<const Resource> r) {
    got = std::move(r);
    ++calls;
  });
  // Holds however fast the background load is, because a finished result still waits to be
  // delivered by the pumping thread.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(loader.pending(), 1);
  ASSERT_TRUE(loader.Finish());
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(got && got->level());
  EXPECT_EQ(got->path, "Levels/cntr00/lvl1");
  EXPECT_EQ(got->level()->level, 1);

  // A second request is served from the cache, still through Pump.
  std::shared_ptr<const Resource> again;
  loader.Request("Levels/cntr00/lvl1", [&](std::shared_ptr<const Resource> r) { again = std::move(r); });
  // Even a cached resource is not handed over inside Request, so callers meet the same order of
  // events in both cases.
  EXPECT_FALSE(again);
  ASSERT_TRUE(loader.Finish());
  // Compares pointers: it must be the same object, not a second decode with equal contents.
  EXPECT_EQ(again, got);
}

TEST(ResourceLoader, RequestsOfOnePathInFlightShareOneDecode) {
  ResourceLoader loader(TD_TEST_CONTENT);
  std::vector<std::shared_ptr<const Resource>> results;
  // All three requests go out before anything is pumped, so none of them can be answered from a
  // result already delivered.
  for (int i = 0; i < 3; ++i) {
    loader.Request("Worlds/world01", [&](std::shared_ptr<const Resource> r) { results.push_back(std::move(r)); });
  }
  ASSERT_TRUE(loader.Finish());
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0] && results[0]->world());
  // Each request gets its own callback, but the pointers show that all three share one object.
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[1], results[2]);
}

TEST(ResourceLoader, MissingPathsGiveNothingQuietlyAndUnsafePathsWarn) {
  LogCapture log;
  ResourceLoader loader(TD_TEST_CONTENT);
  int nothing = 0;
  // The first path is well formed and merely has no file. The others are refused for their form,
  // such as climbing out of the root, starting at the file system's root or holding an empty
  // segment.
  for (const char* path : {"Levels/cntr09/lvl3", "../test_content/Levels/cntr00/lvl0", "/etc/passwd", "Levels//lvl0", ""}) {
    loader.Request(path, [&](std::shared_ptr<const Resource> r) { nothing += r ? 0 : 1; });
  }
  ASSERT_TRUE(loader.Finish());
  // A refused path is still answered, so a caller waiting on its callback is never left hanging.
  EXPECT_EQ(nothing, 5);
  EXPECT_EQ(log.Count(LogLevel::warning, "Levels/cntr09/lvl3"), 0);  // the caller logs its own fallback
  EXPECT_EQ(log.Count(LogLevel::warning, "not a valid resource path"), 4);
}

// Three files are damaged in three ways, and a fourth is left whole to show that one bad file does
// not spoil the other loads.
TEST(ResourceLoader, DamagedFilesGiveNothingAndAWarningNamingPathAndProblem) {
  TempDir dir;
  fs::copy(TD_TEST_CONTENT, dir.path(), fs::copy_options::recursive);
  const std::string file = dir.File("Levels/cntr00/lvl0.tdr");
  {
    // Opening for both reading and writing keeps the contents; writing alone would empty the file.
    // The block closes the stream, so the byte is on disk before the loader reads it.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // Byte 100 lies past the 24-byte header, so the header still reads well and the checksum is
    // what fails.
    f.seekp(100);
    f.put('\x5a');
  }
  // Ten bytes cannot hold the header.
  fs::resize_file(dir.File("Levels/cntr00/lvl1_mesh.tdr"), 10);
  // The text is longer than the header, so the file gets past the length check and fails on its
  // first bytes instead.
  std::ofstream(dir.File("Worlds/world01.tdr"), std::ios::trunc) << "not a resource at all, but long enough";

  LogCapture log;
  ResourceLoader loader(dir.path());
  std::map<std::string, bool> loaded;
  for (const char* path : {"Levels/cntr00/lvl0", "Levels/cntr00/lvl1_mesh", "Worlds/world01", "Levels/cntr00/lvl2"}) {
    // The path is captured by value because the loop variable is gone by the time the callback
    // runs in Finish.
    loader.Request(path, [&loaded, path](std::shared_ptr<const Resource> r) { loaded[path] = r != nullptr; });
  }
  ASSERT_TRUE(loader.Finish());
  EXPECT_FALSE(loaded["Levels/cntr00/lvl0"]);
  EXPECT_FALSE(loaded["Levels/cntr00/lvl1_mesh"]);
  EXPECT_FALSE(loaded["Worlds/world01"]);
  EXPECT_TRUE(loaded["Levels/cntr00/lvl2"]);
  EXPECT_EQ(log.Count(LogLevel::warning, "'Levels/cntr00/lvl0'"), 1);
  EXPECT_TRUE(log.Contains("checksum mismatch"));
  EXPECT_TRUE(log.Contains("shorter than the header"));
  EXPECT_TRUE(log.Contains("bad magic"));
}

TEST(ResourceLoader, ReleaseUnusedKeepsOnlyWhatSomeoneHolds) {
  ResourceLoader loader(TD_TEST_CONTENT);
  std::shared_ptr<const Resource> held;
  loader.Request("Levels/cntr00/lvl0", [&](std::shared_ptr<const Resource> r) { held = std::move(r); });
  // This callback drops its result, which leaves the cache as the mesh's only holder.
  loader.Request("Levels/cntr00/lvl0_mesh", [](std::shared_ptr<const Resource>) {});
  ASSERT_TRUE(loader.Finish());
  EXPECT_EQ(loader.cachedCount(), 2);
  // Returns how many were released: just the mesh, as held still refers to the level.
  EXPECT_EQ(loader.ReleaseUnused(), 1);
  EXPECT_EQ(loader.cachedCount(), 1);
  // With the last outside reference gone, the level may go as well.
  held.reset();
  EXPECT_EQ(loader.ReleaseUnused(), 1);
  EXPECT_EQ(loader.cachedCount(), 0);
}

// Each callback issues the next request while Finish is running, so Finish has to carry on until
// work added on the way is done too, and Request has to be usable from inside a callback.
TEST(ResourceLoader, CallbacksMayRequestTheNextResource) {
  ResourceLoader loader(TD_TEST_CONTENT);
  std::vector<std::string> order;
  loader.Request("Worlds/world00", [&](std::shared_ptr<const Resource> world) {
    order.push_back(world ? world->path : "none");
    loader.Request("Levels/cntr00/lvl0", [&](std::shared_ptr<const Resource> level) {
      order.push_back(level ? level->path : "none");
      loader.Request("Levels/cntr00/lvl0_mesh",
                     [&](std::shared_ptr<const Resource> mesh) { order.push_back(mesh ? mesh->path : "none"); });
    });
  });
  ASSERT_TRUE(loader.Finish());
  EXPECT_EQ(order, (std::vector<std::string>{"Worlds/world00", "Levels/cntr00/lvl0", "Levels/cntr00/lvl0_mesh"}));
}

TEST(ResourceLoader, WaitingPumpsCompleteEachLoadOnAFixedPump) {
  // A chain of three loads, one a pump: with waiting it lands on pumps 1, 2 and 3 every time.
  for (int run = 0; run < 3; ++run) {
    ResourceLoader loader(TD_TEST_CONTENT);
    // Makes Pump wait for loads in flight instead of delivering only what happens to be ready.
    loader.SetWaitInPump(true);
    std::vector<int> arrivals;
    // Captured by reference, so each callback records the number of the pump that is running it.
    int pump = 0;
    loader.Request("Worlds/world00", [&](std::shared_ptr<const Resource>) {
      arrivals.push_back(pump);
      loader.Request("Levels/cntr00/lvl2", [&](std::shared_ptr<const Resource>) {
        arrivals.push_back(pump);
        loader.Request("Levels/cntr00/lvl2_mesh", [&](std::shared_ptr<const Resource>) { arrivals.push_back(pump); });
      });
    });
    // Three pumps are enough for the chain; the fourth shows that nothing arrives twice. A request
    // made during pump 1 lands on pump 2, not within the same pump.
    for (pump = 1; pump <= 4; ++pump) loader.Pump();
    EXPECT_EQ(arrivals, (std::vector<int>{1, 2, 3})) << "run " << run;
  }
}

}  // namespace
}  // namespace td
