// Network time on loopback against real UDP time servers: a good reply synchronises once; a
// silent server times out at 3 s of uptime and the next one is tried; a datagram that fails a
// check is ignored with a warning naming it; one request at a time, each failure one server on;
// quitting during a request closes its socket at once.
#include <gtest/gtest.h>

#include "meta/DaysFixture.h"
#include "meta/NtpPacket.h"
#include "support/LogCapture.h"

namespace td::test {
namespace {

constexpr double kMidnight = 1704067200.0;  // 2024-01-01 00:00:00 UTC: transmit seconds 3 913 056 000
constexpr double kNoon = 1704110400.0;      // 2024-01-01 12:00:00 UTC

TEST(NTPDate, AGoodReplySynchronisesOnceAndTheClockRunsOnTheUptime) {
  LoopbackTimeServer server;
  server.SetTime(kMidnight + 0.25);
  DaysGame game({Server(server)});
  game.Step();  // the first request starts with the scene
  ASSERT_TRUE(game.ntp->requestInFlight());
  ASSERT_TRUE(server.WaitForRequests(1));
  const std::vector<uint8_t> request = server.lastRequest();
  ASSERT_EQ(request.size(), 48u);
  EXPECT_EQ(request[0], 35);
  EXPECT_EQ(NtpPacket::ReadTimestamp(request.data() + 40) >> 32, NtpPacket::ToTimestamp(game.clock.utc, 0) >> 32)
      << "the request carries our transmit time, by the device clock";

  ASSERT_TRUE(game.AwaitReply());
  EXPECT_TRUE(game.ntp->timeSynced());
  EXPECT_EQ(game.events->synced, 1);
  EXPECT_NEAR(game.ntp->CurDate(), kMidnight + 0.25, 1e-6);
  EXPECT_EQ(game.data->last_day, 20240101) << "the first day, counted at once";
  game.Simulate(2.0);
  EXPECT_NEAR(game.ntp->CurDate(), kMidnight + 2.25, 1e-3) << "the time runs on with the uptime";

  // A refresh while synchronised takes the new time without a second event.
  server.SetTime(kMidnight + 100.0);
  game.ntp->OnApplicationFocus(true);
  ASSERT_TRUE(game.ntp->requestInFlight());
  ASSERT_TRUE(game.AwaitReply());
  EXPECT_NEAR(game.ntp->CurDate(), kMidnight + 100.0, 1e-6);
  EXPECT_EQ(game.events->synced, 1);
  EXPECT_EQ(game.events->failed, 0);
  EXPECT_EQ(server.requests(), 2);
}

TEST(NTPDate, SilenceTimesOutAtThreeSecondsOfUptimeAndTheNextServerIsTried) {
  LoopbackTimeServer silent, good;
  silent.SetAnswers({LoopbackTimeServer::Answer::silent});
  good.SetTime(kNoon);
  DaysGame game({Server(silent), Server(good)});
  game.data->daily_ads_upgrade_id = 2;
  LogCapture log;
  game.Step();
  ASSERT_TRUE(silent.WaitForRequests(1));
  game.Simulate(2.9);
  EXPECT_TRUE(game.ntp->requestInFlight()) << "still waiting at 2.9 s";
  EXPECT_EQ(game.events->failed, 0);
  EXPECT_EQ(game.ntp->serverIndex(), 0);

  game.Simulate(0.15);
  EXPECT_EQ(game.events->failed, 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "NTP is using device time."), 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "no reply from " + silent.address() + " within 3 s"), 1);
  EXPECT_FALSE(game.ntp->timeSynced());
  EXPECT_EQ(game.data->daily_ads_upgrade_id, -1) << "a failed request leaves no advert upgrade";
  EXPECT_NEAR(game.ntp->CurDate(), game.clock.utc, 0.1) << "the date follows the device clock (since a few frames)";
  EXPECT_EQ(game.ntp->serverIndex(), 1);
  ASSERT_TRUE(game.ntp->requestInFlight()) << "the next server is asked at once";

  ASSERT_TRUE(game.AwaitReply());
  EXPECT_TRUE(game.ntp->timeSynced());
  EXPECT_NEAR(game.ntp->CurDate(), kNoon, 1e-6);
  EXPECT_EQ(silent.requests(), 1);
  EXPECT_EQ(good.requests(), 1);
}

TEST(NTPDate, ADatagramFailingACheckIsIgnoredAndNamedWhileTheTrueReplyStillCounts) {
  using Answer = LoopbackTimeServer::Answer;
  const struct {
    Answer answer;
    const char* warning;
  } cases[] = {
      {Answer::shortReply, "shorter than 48 bytes"}, {Answer::otherPort, "another address or port"},
      {Answer::clientMode, "not in server mode"},    {Answer::stratumZero, "stratum"},
      {Answer::stratumSixteen, "stratum"},           {Answer::noTransmitTime, "transmit time is zero"},
      {Answer::wrongOriginate, "originate time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    LoopbackTimeServer server;
    server.SetTime(kNoon);
    // The broken datagram first, then the true reply. (The "other port" one carries the true
    // time: only its sender is wrong.)
    server.SetAnswers({c.answer, Answer::time});
    DaysGame game({Server(server)});
    LogCapture log;
    game.Step();
    ASSERT_TRUE(game.AwaitReply());
    EXPECT_TRUE(game.ntp->timeSynced());
    EXPECT_NEAR(game.ntp->CurDate(), kNoon, 1e-6) << "the broken datagram's time was not taken";
    EXPECT_EQ(log.Count(LogLevel::warning, "ignored"), 1);
    EXPECT_EQ(log.Count(LogLevel::warning, c.warning), 1);
  }
}

TEST(NTPDate, AForgedReplyAloneIsNoReply) {
  LoopbackTimeServer server;
  server.SetTime(kNoon);
  server.SetAnswers({LoopbackTimeServer::Answer::wrongOriginate});
  DaysGame game({Server(server)});
  LogCapture log;
  game.Step();
  ASSERT_TRUE(game.HoldUntil([&] { return log.Count(LogLevel::warning, "originate time") == 1; }));
  EXPECT_TRUE(game.ntp->requestInFlight()) << "the wait goes on for a true reply";
  game.Simulate(3.05);
  EXPECT_FALSE(game.ntp->timeSynced());
  EXPECT_EQ(game.events->failed, 1);
  EXPECT_EQ(log.Count(LogLevel::warning, "NTP is using device time."), 1);
}

TEST(NTPDate, OneRequestAtATimeAndEachFailureMovesOneServerOn) {
  LoopbackTimeServer first, second, third;
  first.SetTime(kNoon);
  DaysGame game({Server(first), Server(second), Server(third)});
  game.Step();
  ASSERT_TRUE(game.AwaitReply());
  ASSERT_TRUE(game.ntp->timeSynced());

  // The first server falls silent; a refresh fails while synchronised. The failure moves on
  // one server, not two (the flag's change and the error event each walking on).
  first.SetAnswers({LoopbackTimeServer::Answer::silent});
  second.SetAnswers({LoopbackTimeServer::Answer::silent});
  third.SetAnswers({LoopbackTimeServer::Answer::silent});
  game.ntp->RefreshNetworkTimeAsync();
  ASSERT_TRUE(first.WaitForRequests(2));
  // Triggers while it is in flight start nothing: the menu's check, queries, focus, a resume.
  for (int i = 0; i < 3; ++i) {
    game.manager->TryUpdateDays();
    EXPECT_TRUE(game.ntp->IsTimeSynced()) << "still synchronised until the refresh fails";
    game.ntp->OnApplicationFocus(true);
    game.ntp->OnApplicationPause(false);
    game.Step();
  }
  EXPECT_EQ(game.ntp->serverIndex(), 0);
  game.Simulate(3.05);
  EXPECT_EQ(game.events->failed, 1);
  EXPECT_FALSE(game.ntp->timeSynced());
  EXPECT_EQ(game.ntp->serverIndex(), 1);
  ASSERT_TRUE(second.WaitForRequests(1));

  // Unsynchronised now: queries while the second server's request is in flight start nothing.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(game.manager->TimeIsSynced());
    game.manager->TryUpdateDays();
    game.Step();
  }
  EXPECT_EQ(game.ntp->serverIndex(), 1);
  game.Simulate(3.05);
  EXPECT_EQ(game.ntp->serverIndex(), 2);
  ASSERT_TRUE(third.WaitForRequests(1));
  game.Simulate(3.05);
  // Past the last server: back to the first, with nothing started until the next trigger.
  EXPECT_EQ(game.events->failed, 3);
  EXPECT_EQ(game.ntp->serverIndex(), 0);
  EXPECT_FALSE(game.ntp->requestInFlight());
  EXPECT_EQ(first.requests(), 2);
  EXPECT_EQ(second.requests(), 1);
  EXPECT_EQ(third.requests(), 1);

  // A query while unsynchronised tries the next server once.
  EXPECT_FALSE(game.ntp->IsTimeSynced());
  EXPECT_EQ(game.ntp->serverIndex(), 1);
  EXPECT_TRUE(game.ntp->requestInFlight());
  ASSERT_TRUE(second.WaitForRequests(2));
}

TEST(NTPDate, QuittingDuringARequestClosesItsSocketAtOnce) {
  LoopbackTimeServer silent;
  silent.SetAnswers({LoopbackTimeServer::Answer::silent});
  DaysGame game({Server(silent)});
  game.Step();
  ASSERT_TRUE(silent.WaitForRequests(1));
  ASSERT_TRUE(game.ntp->threadRunning());
  EXPECT_FALSE(silent.ClientPortClosed()) << "the request's socket is open, waiting";
  // The game quits: the days node goes now, with its request.
  game.scene.DestroyImmediate(game.ntp->node());
  EXPECT_TRUE(silent.ClientPortClosed()) << "the socket closed and the thread ended before the quit returned";
}

TEST(NTPDate, WithoutServersNothingIsAskedAndTheDeviceClockIsTheDate) {
  DaysGame game({});
  game.Step();
  EXPECT_FALSE(game.ntp->requestInFlight());
  EXPECT_FALSE(game.ntp->IsTimeSynced());
  game.manager->TryUpdateDays();
  game.ntp->OnApplicationFocus(true);
  EXPECT_FALSE(game.ntp->requestInFlight());
  EXPECT_EQ(game.events->failed, 0);
  EXPECT_NEAR(game.ntp->CurDate(), game.clock.utc, 0.1);
}

}  // namespace
}  // namespace td::test
