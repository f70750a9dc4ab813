// The game binary against a real time server on loopback: a headless run with --ntp syncs and
// counts the first day, a run against a server a day later counts the next; a headless run
// without --ntp, and a windowed one with --offline, ask no server even when the data
// directory's servers file names one, while a windowed run asks it; with a server that never
// answers the bot still plays its round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/storage/SaveStore.h"
#include "support/GameProcess.h"
#include "support/LoopbackTimeServer.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

constexpr double kJune15Noon = 1718452800.0;  // 2024-06-15 12:00 UTC
constexpr double kDay = 86400.0;

class NetworkTimeRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("td_ntp_run_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// The game, with its day counted in UTC whatever the machine's zone.
  int Run(const std::string& arguments) {
    return RunGameBinary("TZ=UTC0 " + std::string(TD_GAME_BINARY), "--content " + std::string(TD_TEST_CONTENT) +
                                                                       " --data-dir " + dir_.string() + " --report " +
                                                                       report().string() + " " + arguments);
  }
  fs::path report() const { return dir_ / "report.json"; }
  nlohmann::json Report() const {
    std::ifstream in(report());
    return nlohmann::json::parse(in, nullptr, false);
  }
  std::string Log() const {
    std::ifstream in(dir_ / "tumbledown.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteServersFile(const LoopbackTimeServer& server) {
    std::ofstream(dir_ / "time-servers.json") << "{\"servers\": [\"" << server.address() << "\"]}";
  }

  fs::path dir_;
};

TEST_F(NetworkTimeRun, TwoRunsADayApartCountTheNextDay) {
  LoopbackTimeServer server;
  server.SetTime(kJune15Noon);
  ASSERT_EQ(Run("--headless --frames 30 --ntp " + server.address()), 0);
  nlohmann::json first = Report();
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["time_synced"], true);
  EXPECT_EQ(first["days"], 0);
  EXPECT_EQ(server.requests(), 1);
  {
    SaveStore save((dir_ / "save.db").string());
    EXPECT_EQ(save.LoadInt64("last_day", -1), 20240615);
    EXPECT_EQ(save.LoadInt("free_coins", -1), 3) << "the first day's free offers";
  }

  server.SetTime(kJune15Noon + kDay);
  ASSERT_EQ(Run("--headless --frames 30 --ntp " + server.address()), 0);
  const nlohmann::json second = Report();
  EXPECT_EQ(second["time_synced"], true);
  EXPECT_EQ(second["days"], 1);
  SaveStore save((dir_ / "save.db").string());
  EXPECT_EQ(save.LoadInt64("last_day", -1), 20240616);
}

TEST_F(NetworkTimeRun, OnlyWhatTheCommandLineAllowsGoesOnTheNetwork) {
  LoopbackTimeServer server;
  server.SetTime(kJune15Noon);
  WriteServersFile(server);
  ASSERT_EQ(Run("--headless --frames 30"), 0);
  EXPECT_EQ(Report()["time_synced"], false);
  ASSERT_EQ(Run("--offline --frames 30 --size 270x480"), 0);
  EXPECT_EQ(Report()["time_synced"], false);
  EXPECT_EQ(server.requests(), 0) << "a headless run without --ntp, and --offline, ask no server";

  // A windowed run asks the server the data directory names (real-time frames: long enough).
  ASSERT_EQ(Run("--frames 90 --size 270x480"), 0);
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(Report()["time_synced"], true);
}

TEST_F(NetworkTimeRun, WithoutAnAnswerTheGamePlaysOn) {
  LoopbackTimeServer silent;
  silent.SetAnswers({LoopbackTimeServer::Answer::silent});
  ASSERT_EQ(Run("--headless --autoplay 1 --ntp " + silent.address()), 0);
  const nlohmann::json report = Report();
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["rounds"].size(), 1u);
  EXPECT_EQ(report["time_synced"], false);
  EXPECT_EQ(report["days"], 0);
  EXPECT_NE(Log().find("NTP is using device time."), std::string::npos);
}

}  // namespace
}  // namespace td::test
