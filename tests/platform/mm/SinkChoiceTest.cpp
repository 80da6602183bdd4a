// Choice of sound sink from the environment, and the ALSA back end on the
// ALSA "null" device (skipped where ALSA is not built in or has no such device).
#include <gtest/gtest.h>

#include <cstdlib>

#include "MMTestSupport.h"
#include "support/TestSupport.h"

namespace mmtest {
namespace {

class SinkChoiceTest : public ::testing::Test {
protected:
  void TearDown() override {
    unsetenv("KIV_SOUND");
    setenv("KIV_BACKEND", "headless", 1);
  }
};

TEST_F(SinkChoiceTest, EnvironmentChoosesTheSink) {
  struct Case {
    const char* sound;
    const char* backend;
    const char* expected;
  } cases[] = {
      {"none", "headless", "none"},
      {"capture", "x11", "capture"},
      {nullptr, "headless", "capture"},
      {"alsa:kiv-no-such-device", "headless", "none"},
  };
  for (const Case& c : cases) {
    if (c.sound != nullptr) setenv("KIV_SOUND", c.sound, 1);
    else unsetenv("KIV_SOUND");
    setenv("KIV_BACKEND", c.backend, 1);
    EXPECT_EQ(SoundSinkFromEnvironment()->Name(), c.expected) << (c.sound ? c.sound : "(unset)");
  }
  std::string path = kivtest::TestPath("env.wav");
  setenv("KIV_SOUND", ("capture:" + path).c_str(), 1);
  auto sink = SoundSinkFromEnvironment();
  ASSERT_EQ(sink->Name(), "capture");
  EXPECT_EQ(static_cast<TCaptureSink*>(sink.get())->FileName(), path);
}

TEST_F(SinkChoiceTest, AlsaNullDevicePlaysAndRecords) {
  std::string problem;
  std::unique_ptr<TSoundSink> sink = CreateAlsaSink("null", problem);
  if (!sink) GTEST_SKIP() << "no ALSA null device: " << problem;
  EXPECT_TRUE(sink->RealTime());
  TWaveFormat f = TWaveFormat::Make(WAVE_FORMAT_PCM, 2, 44100, 16);
  auto data = std::make_shared<const std::vector<uint8_t>>(Pattern(f, 441));  // 10 ms
  ASSERT_TRUE(sink->Start(f, data, 0, data->size(), false, problem)) << problem;
  sink->Drain();
  sink->Stop();
  // A looping stream runs until it is stopped.
  ASSERT_TRUE(sink->Start(f, data, 0, data->size(), true, problem)) << problem;
  sink->Stop();
  // 24-bit mono at an odd rate: played as it is or converted.
  TWaveFormat odd = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 11111, 24);
  auto oddData = std::make_shared<const std::vector<uint8_t>>(Pattern(odd, 111));
  ASSERT_TRUE(sink->Start(odd, oddData, 0, oddData->size(), false, problem)) << problem;
  sink->Drain();
  sink->Stop();

  std::unique_ptr<TRecordSource> source = CreateAlsaRecordSource("null", problem);
  if (!source) GTEST_SKIP() << "no ALSA null capture device: " << problem;
  TWaveFormat in = TWaveFormat::Make(WAVE_FORMAT_PCM, 1, 8000, 16);
  ASSERT_TRUE(source->Start(in, problem)) << problem;
  EXPECT_EQ(source->Read(0, 80).size(), 160u);
  EXPECT_EQ(source->Read(80, 40).size(), 80u);
  source->Stop();
}

}  // namespace
}  // namespace mmtest
