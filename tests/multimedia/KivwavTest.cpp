// Wave sounds through the sound player's record of calls: the flags of each
// class and option, the stops (option changes, sounds that change or go while
// they may play), lists played whole, as a range and as a selection, index
// checks, wave validation, resources of a library loaded by name, copying
// and streaming lists, and the sound buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Kivconst.h"
#include "multimedia/Kivwav.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FormStream.h"
#include "platform/core/Modules.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/mm/SoundPlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "support/TestSupport.h"

using namespace kiv;
using plat::SoundPlayer;
using plat::TSoundCall;

namespace {

// Appends v as four bytes, lowest first, the little-endian order that RIFF sizes use; for example
// 8000 (0x1F40) becomes 0x40, 0x1F, 0, 0.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A playable WAV image: `ms` milliseconds of 8-bit mono at 8000 Hz whose
// samples all have the value `tag`, so each sound is told apart by its bytes.
std::string Tone(uint8_t tag, uint32_t ms = 100) {
  // Eight bytes per millisecond, so the default 100 ms gives 800 sample bytes, each equal to tag;
  // Calls() later reads the tag back from the last byte.
  std::string pcm(8 * ms, static_cast<char>(tag));
  std::string body = "WAVEfmt ";
  // The fmt chunk length is 16 because exactly four 4-byte pieces follow before "data": two fixed
  // byte groups and the two Put32 values.
  Put32(body, 16);
  body += std::string("\x01\x00\x01\x00", 4);
  Put32(body, 8000);
  Put32(body, 8000);
  body += std::string("\x01\x00\x08\x00", 4);
  body += "data";
  // The data chunk size is the sample count alone, without its own 8-byte header.
  Put32(body, static_cast<uint32_t>(pcm.size()));
  body += pcm;
  std::string image = "RIFF";
  // The RIFF size covers everything after the 8-byte "RIFF"+size header; for Tone(t) the body is
  // 8+4+16+4+4+800 = 836 bytes, so the whole image is 844 bytes.
  Put32(image, static_cast<uint32_t>(body.size()));
  return image + body;
}

// Accepted as wave data (it has the RIFF/WAVE header) but not playable.
const std::string kHeaderOnly = std::string("RIFF\x04\x00\x00\x00WAVE", 12);

// Returns a new heap image holding a copy of bytes; callers either hand the raw pointer to
// AddSound or wrap it in a unique_ptr that frees it after the statement.
TWaveImage* Image(const std::string& bytes) {
  auto* image = new TWaveImage;
  image->SetData(bytes.data(), bytes.size());
  return image;
}

// An empty block yields an empty string without reading Memory(), so a cleared image compares
// equal to "".
std::string Bytes(const TPersistentMemory& block) {
  return block.Empty() ? std::string() : std::string(reinterpret_cast<const char*>(block.Memory()), block.Size());
}

// Turns a plat::Exception into "Class: message" so tests can compare errors as text; any other
// exception type passes through and fails the test.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const plat::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

// The bytes of the resource "Tone" of the test library.
std::string ResourceTone() { return kivtest::ReadFile(std::string(RESOURCE_FIXTURES) + "/tone.wav"); }

class KivwavTest : public ::testing::Test {
protected:
  // Each test runs on a virtual clock starting at 10000 ms with calls recorded, so nothing really
  // plays and every player request can be checked in order.
  void SetUp() override {
    fClock = std::make_unique<plat::TVirtualClockScope>(10000);
    plat::UseCaptureSink();
    SoundPlayer().SetRecordCalls(true);
  }
  // Stop runs while recording is still on, so a sound left looping by a test is ended before the
  // record is switched off and the clock scope is destroyed.
  void TearDown() override {
    SoundPlayer().Stop();
    SoundPlayer().SetRecordCalls(false);
    fClock.reset();
  }

  // The calls since the last Calls(): "stop", "tone <tag>/<flags>",
  // "header/<flags>" or "file <name>/<flags>", with "!" for a failed play.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const TSoundCall& call : SoundPlayer().Calls()) {
      std::string text;
      // A call with a file name is always shown by that name; only a call with neither a name nor
      // bytes counts as a stop.
      if (!call.FileName.empty()) {
        text = "file " + call.FileName;
      } else if (call.Bytes.empty()) {
        out.push_back("stop");
        continue;
      } else if (std::string(call.Bytes.begin(), call.Bytes.end()) == kHeaderOnly) {
        text = "header";
      } else if (std::string(call.Bytes.begin(), call.Bytes.end()) == ResourceTone()) {
        text = "resource tone";
      } else {
        text = "tone " + std::to_string(call.Bytes.back());
      }
      // The flags and a trailing "!" for a failed play go into the same text, so one string
      // comparison checks what played, how, and whether it worked.
      out.push_back(text + "/" + std::to_string(call.Flags) + (call.Result ? "" : "!"));
    }
    // Clearing here makes each Calls() return only what happened since the previous one; tests
    // call it bare just to discard earlier calls.
    SoundPlayer().ClearCalls();
    return out;
  }
  void Advance(uint64_t ms) { fClock->Clock().Advance(ms); }

  std::unique_ptr<plat::TVirtualClockScope> fClock;
};

using CallList = std::vector<std::string>;

TEST_F(KivwavTest, WaveValidation) {
  // A 3-byte JUNK chunk followed by its pad byte, so the RIFF chunk begins on an even offset after
  // it.
  std::string junkFirst = "JUNK";
  Put32(junkFirst, 3);
  junkFirst += std::string("abc\0", 4) + kHeaderOnly;  // odd size, padded
  std::string oddUnpadded = "JUNK";
  Put32(oddUnpadded, 3);
  oddUnpadded += "abc" + kHeaderOnly;  // the pad byte missing: the RIFF chunk is not where it should be
  std::string pastEnd = kHeaderOnly;
  // Byte 4 is the low byte of the RIFF size; 40 claims far more than the 4 bytes that follow.
  pastEnd[4] = 40;
  std::string junkPastEnd = "JUNK";
  // The JUNK chunk claims 1000 bytes although only the 12-byte header follows it.
  Put32(junkPastEnd, 1000);
  junkPastEnd += kHeaderOnly;
  std::string otherForm = kHeaderOnly;
  // Offset 8 is the form type, so "WAVE" becomes "AVI " while the RIFF header stays well formed.
  otherForm.replace(8, 4, "AVI ");
  const std::string invalid = "EInvalidWaveOperation: " + LoadStr(16042);
  struct Case {
    const char* Name;
    std::string Data;
    std::string Result;
  };
  const Case cases[] = {
      {"text file", "This is plain text, not a sound.\r\n", invalid},
      {"RIFF/WAVE header alone", kHeaderOnly, "accepted"},
      {"a whole sound", Tone(9), "accepted"},
      {"another chunk first, odd size padded", junkFirst, "accepted"},
      {"odd size without its pad", oddUnpadded, invalid},
      {"RIFF size past the end", pastEnd, invalid},
      {"earlier chunk past the end", junkPastEnd, invalid},
      {"another form type", otherForm, invalid},
      {"fewer than 12 bytes", "RIFF\x04\x00", invalid},
  };
  EXPECT_EQ(LoadStr(16042), "Wave image is not a valid wave file format");
  // Each case first loads Tone(1), so a rejected file must leave those old bytes untouched and an
  // accepted one must replace them with exactly the file's bytes.
  for (const Case& c : cases) {
    TWave wave(nullptr);
    const std::string old = Tone(1);
    wave.Sound()->SetData(old.data(), old.size());
    const std::string path = kivtest::TestPath("case.wav");
    // The same path is overwritten for every case, so each load reads only that case's data.
    kivtest::WriteFile(path, c.Data);
    std::string error = ErrorOf([&] { wave.Sound()->LoadFromFile(path); });
    EXPECT_EQ(error == "no error" ? "accepted" : error, c.Result) << c.Name;
    EXPECT_EQ(Bytes(*wave.Sound()), c.Result == "accepted" ? c.Data : old) << c.Name;
  }

  // Empty data is not validated: it empties the image.
  TWaveImage image;
  image.SetData(kHeaderOnly.data(), kHeaderOnly.size());
  // A null pointer with size zero empties the image instead of failing the header check.
  image.SetData(nullptr, 0);
  EXPECT_TRUE(image.Empty());

  // The clipboard format of wave images is the classic wave audio number.
  image.SetData(kHeaderOnly.data(), kHeaderOnly.size());
  // The clipboard is cleared first so HasFormat can only be true because of this copy.
  plat::Clipboard().Clear();
  image.CopyToClipboard();
  EXPECT_TRUE(plat::Clipboard().HasFormat(plat::CF_WAVE));
  TWaveImage pasted;
  pasted.PasteFromClipboard();
  EXPECT_EQ(Bytes(pasted), kHeaderOnly);
}

TEST_F(KivwavTest, FlagsPerClassAndOption) {
  const std::string file = kivtest::TestPath("tone.wav");
  kivtest::WriteFile(file, Tone(5));
  // The resource classes below find "Tone" while this library stays loaded; it is freed only after
  // every case has run.
  plat::HMODULE lib = plat::LoadLibraryForResources("kivtest_soundres");
  struct Case {
    const char* Class;
    std::function<TCustomWave*()> Make;
    std::string Played;
    // Indexed by the option value itself, so poAsync, poSync and poLoop must be 0, 1 and 2 in that
    // order.
    int Flags[3];  // poAsync, poSync, poLoop
  };
  const Case cases[] = {
      {"TWave",
       [] {
         auto* w = new TWave(nullptr);
         // Assign must take its own copy, because the temporary image is freed when the statement
         // ends.
         w->Sound()->Assign(std::unique_ptr<TWaveImage>(Image(Tone(3))).get());
         return w;
       },
       "tone 3",
       {7, 6, 15}},
      {"TWaveList",
       [] {
         auto* w = new TWaveList(nullptr);
         w->AddSound("a", Image(Tone(4)));
         w->SetItemIndex(0);
         return w;
       },
       "tone 4",
       {7, 6, 15}},
      {"TWaveRes",
       [] {
         auto* w = new TWaveRes(nullptr);
         w->SetResourceName("Tone");
         return w;
       },
       "resource tone",
       {7, 6, 15}},
      {"TWaveResList",
       [] {
         auto* w = new TWaveResList(nullptr);
         w->Items()->Add("Tone");
         w->SetItemIndex(0);
         return w;
       },
       "resource tone",
       {7, 6, 15}},
      {"TWaveFile",
       [file] {
         auto* w = new TWaveFile(nullptr);
         w->SetFileName(file);
         return w;
       },
       "file " + file,
       {3, 2, 11}},
      {"TWaveFileList",
       [file] {
         auto* w = new TWaveFileList(nullptr);
         // The played name is built as path, "/", item and "." plus extension, giving the file
         // written above.
         w->SetFilePath(kivtest::TestDir());
         w->Items()->Add("tone");
         w->SetFileExt("wav");
         w->SetItemIndex(0);
         return w;
       },
       "file " + kivtest::TestDir() + "/tone.wav",
       {3, 2, 11}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TCustomWave> wave(c.Make());
    for (TPlayOption option : {poAsync, poSync, poLoop}) {
      wave->SetPlayOption(option);
      // Discards the stop a changed option may record, so the flags are checked against a silent
      // player.
      Calls();
      EXPECT_EQ(wave->SoundFlags(), c.Flags[option]) << c.Class;
      EXPECT_TRUE(wave->Play()) << c.Class << " " << int(option);
      CallList calls = Calls();
      ASSERT_FALSE(calls.empty()) << c.Class;
      // Only the last call is compared, since a play may be preceded by a stop.
      EXPECT_EQ(calls.back(), c.Played + "/" + std::to_string(c.Flags[option])) << c.Class << " " << int(option);
      // Stopping after each option keeps a looping sound from running into the next case.
      wave->Stop();
    }
  }
  plat::FreeLibrary(lib);
}

TEST_F(KivwavTest, OptionChangesStopAtRunTimeButNotInTheDesigner) {
  TWave wave(nullptr);
  wave.SetSound(std::unique_ptr<TWaveImage>(Image(Tone(2))).get());
  EXPECT_TRUE(wave.Play());
  // Setting the option it already has records nothing; only the change to poLoop adds the "stop".
  wave.SetPlayOption(poAsync);  // no change: nothing
  wave.SetPlayOption(poLoop);
  EXPECT_EQ(Calls(), (CallList{"tone 2/7", "stop"}));
  wave.SetDesigning(true);
  // In design mode the option still changes, as SoundFlags shows, but the player is not stopped.
  wave.SetPlayOption(poSync);
  EXPECT_EQ(Calls(), CallList{});
  EXPECT_EQ(wave.SoundFlags(), 6);
}

TEST_F(KivwavTest, SoundsThatMayPlayAreStoppedBeforeTheyChangeOrGo) {
  const std::string next = Tone(8);
  {
    TWave wave(nullptr);
    wave.SetSound(std::unique_ptr<TWaveImage>(Image(Tone(2))).get());
    wave.Play();
    // Changing the bytes of an image that may be playing stops the player before the new bytes are
    // used.
    wave.Sound()->SetData(next.data(), next.size());
    EXPECT_EQ(Calls(), (CallList{"tone 2/7", "stop"}));
    wave.Play();
    EXPECT_EQ(Calls(), (CallList{"tone 8/7"})) << "the new bytes play";
    wave.SetPlayOption(poSync);
    Calls();
    // After a poSync play the sound has already ended, so clearing its image records no stop.
    wave.Sound()->Clear();  // a synchronous sound has ended: no stop
    EXPECT_EQ(Calls(), CallList{});
    wave.SetPlayOption(poLoop);
    wave.SetSound(std::unique_ptr<TWaveImage>(Image(Tone(3))).get());
    // Drops the stop from the option change, so only the destructor's own stop remains to be seen.
    Calls();
  }
  EXPECT_EQ(Calls(), CallList{"stop"}) << "destroyed with a looping sound";

  auto list = std::make_unique<TWaveList>(nullptr);
  for (uint8_t tag : {1, 2, 3}) list->AddSound("s" + std::to_string(tag), Image(Tone(tag)));
  list->AddSound("none", nullptr);
  struct Step {
    const char* Name;
    std::function<void()> Run;
  };
  TWaveList other(nullptr);
  other.AddSound("x", Image(Tone(9)));
  const Step steps[] = {
      {"a sound changes", [&] { list->GetSound(1)->SetData(next.data(), next.size()); }},
      {"Delete", [&] { list->Delete(0); }},
      {"Items assigned", [&] { list->SetItems(other.Items()); }},
      {"Clear", [&] { list->Clear(); }},
  };
  for (const Step& step : steps) {
    // Keeps each step starting from a list with at least one sound at index 0 to play.
    if (list->GetCount() == 0) list->AddSound("again", Image(Tone(4)));
    list->SetItemIndex(0);
    EXPECT_TRUE(list->Play()) << step.Name;
    Calls();
    step.Run();
    EXPECT_EQ(Calls(), CallList{"stop"}) << step.Name;
  }
  // The list is empty after Clear, so a new sound is added for the destruction check.
  list->AddSound("last", Image(Tone(5)));
  list->Play();
  Calls();
  list.reset();
  EXPECT_EQ(Calls(), CallList{"stop"}) << "destroyed";
}

TEST_F(KivwavTest, RangesSelectionsAndIndexes) {
  TWaveList list(nullptr);
  // An empty list fails all three ways of playing without raising.
  EXPECT_FALSE(list.PlayAll());
  EXPECT_FALSE(list.PlayRange(0, 0));
  EXPECT_FALSE(list.PlaySelection({0}));
  for (uint8_t tag : {10, 11, 12, 13}) list.AddSound("s" + std::to_string(tag), Image(Tone(tag)));
  list.SetPlayOption(poLoop);
  Calls();

  EXPECT_TRUE(list.PlayRange(3, 1));
  // A range may run backwards; each sound plays with the poSync flags, a stop comes before and
  // after, and the loop option is restored afterwards.
  EXPECT_EQ(Calls(), (CallList{"stop", "tone 13/6", "tone 12/6", "tone 11/6", "stop"}));
  EXPECT_EQ(list.PlayOption(), poLoop);
  EXPECT_TRUE(list.PlayAll());
  EXPECT_EQ(Calls(), (CallList{"stop", "tone 10/6", "tone 11/6", "tone 12/6", "tone 13/6", "stop"}));

  // The first failure ends the range.
  list.GetSound(2)->SetData(kHeaderOnly.data(), kHeaderOnly.size());
  Calls();
  // Sound 2 now holds only a header: 11 plays, the header fails with "!", 13 is never tried, and
  // the result is false.
  EXPECT_FALSE(list.PlayRange(1, 3));
  EXPECT_EQ(Calls(), (CallList{"stop", "tone 11/6", "header/6!", "stop"}));
  EXPECT_FALSE(list.PlayRange(5, 9)) << "outside the list";
  EXPECT_FALSE(list.PlayRange(2, -1));
  // Discards whatever the out-of-range calls recorded before the selection checks.
  Calls();

  TWaveList three(nullptr);
  for (uint8_t tag : {20, 21, 22}) three.AddSound("t", Image(Tone(tag)));
  three.SetPlayOption(poSync);
  Calls();
  // The selection runs in the given order and skips -1, but index 7 ends it with false after 20
  // has already played.
  EXPECT_FALSE(three.PlaySelection({0, -1, 7}));
  EXPECT_EQ(Calls(), (CallList{"tone 20/6"}));
  EXPECT_TRUE(three.PlaySelection({2, -1, 0}));
  EXPECT_EQ(Calls(), (CallList{"tone 22/6", "tone 20/6"}));
  // The bad index comes first here, so nothing plays at all.
  EXPECT_FALSE(three.PlaySelection({7, 1}));
  EXPECT_EQ(Calls(), CallList{}) << "nothing plays after a bad index";

  // A new list has no current item, and Play fails rather than raising.
  EXPECT_EQ(three.ItemIndex(), -1);
  EXPECT_FALSE(three.Play());
  // An out-of-range current index is accepted here, yet Play still fails without a call.
  three.SetItemIndex(3);
  EXPECT_FALSE(three.Play());
  EXPECT_FALSE(three.PlayItem(-2));
  EXPECT_EQ(Calls(), CallList{});
  // GetSound and GetSoundName check their index and raise, unlike the play methods, which return
  // false.
  EXPECT_EQ(ErrorOf([&] { three.GetSound(3); }), "EStringListError: List index out of bounds (3)");
  EXPECT_EQ(ErrorOf([&] { three.GetSoundName(-1); }), "EStringListError: List index out of bounds (-1)");
  EXPECT_EQ(three.GetSoundName(1), "t");

  // The option comes back also when playing raises.
  TWaveResList res(nullptr);
  res.Items()->Add("NoSuchSound");
  res.SetPlayOption(poLoop);
  // A missing resource raises out of PlayAll, and the loop option is still restored, as the next
  // check shows.
  EXPECT_EQ(ErrorOf([&] { res.PlayAll(); }), "EResNotFound: " + FmtLoadStr(16044, std::string("NoSuchSound")));
  EXPECT_EQ(res.PlayOption(), poLoop);
}

TEST_F(KivwavTest, FileListNames) {
  struct Case {
    const char* Path;
    const char* Ext;
    const char* Expected;
  };
  const Case cases[] = {
      {"/opt/sounds", "WAV", "/opt/sounds/DING.WAV"},
      {"", "WAV", "/DING.WAV"},
      {"/opt/sounds", "", "/opt/sounds/DING"},
  };
  for (const Case& c : cases) {
    TWaveFileList list(nullptr);
    // A new file list starts with the extension "WAV".
    EXPECT_EQ(list.FileExt(), "WAV");
    list.Items()->Add("DING");
    list.SetFilePath(c.Path);
    list.SetFileExt(c.Ext);
    Calls();
    // A missing file returns false but still records one failed call with the built name.
    EXPECT_FALSE(list.PlayItem(0)) << "no such file";
    EXPECT_EQ(Calls(), CallList{"file " + std::string(c.Expected) + "/3!"});
    // CurrentFileName keeps the name the last play built: an empty path still gives a leading "/",
    // and an empty extension adds no dot.
    EXPECT_EQ(list.CurrentFileName(), c.Expected);
  }
}

TEST_F(KivwavTest, ResourcesAreHeldOnlyWhileTheyPlayOn) {
  TWaveRes res(nullptr);
  EXPECT_FALSE(res.Play()) << "no name";
  res.SetResourceDLL("kivtest_soundres");
  res.SetResourceName("Tone");
  res.SetPlayOption(poSync);
  // A synchronous play has finished when it returns, so the resource and the library are let go at
  // once.
  EXPECT_TRUE(res.Play());
  EXPECT_FALSE(res.HoldsResource());
  EXPECT_EQ(plat::FindModule("kivtest_soundres"), nullptr);

  res.SetPlayOption(poAsync);
  // An asynchronous play keeps both the resource and the loaded library until Stop.
  EXPECT_TRUE(res.Play());
  EXPECT_TRUE(res.HoldsResource());
  EXPECT_NE(plat::FindModule("kivtest_soundres"), nullptr);
  Calls();
  res.Stop();
  EXPECT_EQ(Calls(), CallList{"stop"});
  EXPECT_FALSE(res.HoldsResource());
  EXPECT_EQ(plat::FindModule("kivtest_soundres"), nullptr);

  // A failed play releases at once.
  res.SetResourceName("Blob");
  // Play returns false here instead of raising, and nothing stays held.
  EXPECT_FALSE(res.Play());
  EXPECT_FALSE(res.HoldsResource());

  res.SetResourceName("Missing");
  // A name missing from the library raises EResNotFound, and the library is not left loaded.
  EXPECT_EQ(ErrorOf([&] { res.Play(); }), "EResNotFound: " + FmtLoadStr(16044, std::string("Missing")));
  EXPECT_EQ(plat::FindModule("kivtest_soundres"), nullptr);
  res.SetResourceDLL("kivtest_absent");
  // A library that cannot be loaded raises EInvalidWaveOperation, whose message carries its name.
  EXPECT_EQ(ErrorOf([&] { res.Play(); }),
            "EInvalidWaveOperation: " + FmtLoadStr(16043, 0, std::string("kivtest_absent")));

  TWaveResList list(nullptr);
  list.SetResourceDLL("kivtest_absent");
  list.Items()->Add("Tone");
  list.Items()->Add("");
  EXPECT_EQ(ErrorOf([&] { list.PlayItem(0); }),
            "EInvalidWaveOperation: " + FmtLoadStr(16043, 0, std::string("kivtest_absent")));
  // An empty resource name is a plain false, not an error.
  EXPECT_FALSE(list.PlayItem(1)) << "an empty name";
  list.SetResourceDLL("kivtest_soundres");
  EXPECT_TRUE(list.PlayItem(0));
  EXPECT_TRUE(list.HoldsResource());
  {
    // Destroyed while it holds one: stopped and released.
    TWaveRes held(nullptr);
    held.SetResourceDLL("kivtest_soundres");
    held.SetResourceName("Tone");
    EXPECT_TRUE(held.Play());
    // Discards the held sound's play so only the destructor's stop is left to check.
    Calls();
  }
  EXPECT_EQ(Calls(), CallList{"stop"});
  list.Stop();
  // The module is checked only after both the destroyed wave and the list have let go of it.
  EXPECT_EQ(plat::FindModule("kivtest_soundres"), nullptr);
}

TEST_F(KivwavTest, AssignedListsOwnCopiesOfTheirSounds) {
  auto first = std::make_unique<TWaveList>(nullptr);
  first->AddSound("one", Image(Tone(1)));
  first->AddSound("none", nullptr);
  first->AddSound("two", Image(Tone(2)));
  auto second = std::make_unique<TWaveList>(nullptr);
  second->AddSound("old", Image(Tone(7)));
  // The old entry is replaced by all three of first's entries, each image copied.
  second->SetItems(first->Items());
  ASSERT_EQ(second->GetCount(), 3);
  // Different pointers but equal bytes: second owns copies, so freeing first leaves its sounds
  // playable.
  EXPECT_NE(second->GetSound(0), first->GetSound(0));
  EXPECT_EQ(Bytes(*second->GetSound(2)), Tone(2));
  // An entry without an image stays without one after the copy.
  EXPECT_EQ(second->GetSound(1), nullptr);
  EXPECT_EQ(second->GetSoundName(2), "two");
  first.reset();  // both free their own
  second->SetItemIndex(2);
  EXPECT_TRUE(second->Play());

  // Objects that are no wave images give no sound.
  plat::TStringList foreign;
  plat::TStringList stranger;
  foreign.AddObject("strange", &stranger);
  foreign.AddObject("plain", nullptr);
  // Objects that are not wave images become entries without a sound, and the source list keeps its
  // own objects.
  second->SetItems(&foreign);
  ASSERT_EQ(second->GetCount(), 2);
  EXPECT_EQ(second->GetSound(0), nullptr);
  EXPECT_EQ(foreign.Objects(0), &stranger);

  // Cleared while a looping sound plays, then freed.
  second->AddSound("loop", Image(Tone(3)));
  second->SetPlayOption(poLoop);
  EXPECT_TRUE(second->PlayItem(2));
  // Lets virtual time pass so the looping sound is under way when the list is cleared.
  Advance(30);
  // Clear stops the player before it frees the images and the entries.
  second->Clear();
  EXPECT_FALSE(SoundPlayer().Playing());
  EXPECT_EQ(second->GetCount(), 0);
  second.reset();
}

// The form the streaming test writes and reads.
void FillForm(plat::TForm& form) {
  // Every component is owned by the form, which frees them; each holds a value that differs from
  // its default, so every property must be written.
  auto* wave = new TWave(&form);
  wave->SetName("Wave1");
  wave->SetPlayOption(poLoop);
  wave->SetSound(std::unique_ptr<TWaveImage>(Image(Tone(1))).get());
  auto* list = new TWaveList(&form);
  list->SetName("List1");
  list->AddSound("first", Image(Tone(2)));
  list->AddSound("silent", nullptr);
  list->AddSound("second", Image(Tone(3, 7)));  // odd length
  list->AddSound("third", Image(kHeaderOnly));
  list->SetItemIndex(2);
  auto* files = new TWaveFileList(&form);
  files->SetName("Files1");
  files->SetFilePath("/opt/sounds");
  files->SetFileExt("ogg");
  files->Items()->Add("ding");
  auto* bare = new TWaveFileList(&form);
  bare->SetName("Files2");
  // An empty extension differs from the default "WAV", so it has to survive streaming.
  bare->SetFileExt("");
  auto* res = new TWaveRes(&form);
  res->SetName("Res1");
  res->SetResourceDLL("sounds.so");
  res->SetResourceName("Ding");
  res->SetPlayOption(poSync);
  auto* resList = new TWaveResList(&form);
  resList->SetName("ResList1");
  resList->Items()->Add("Ding");
  resList->SetResourceDLL("more-sounds.so");
  resList->SetItemIndex(0);
  auto* file = new TWaveFile(&form);
  file->SetName("File1");
  file->SetFileName("/opt/sounds/ding.wav");
  auto* button = new TWaveBtn(&form);
  button->SetName("Button1");
  // Buttons also need the form as parent, not only as owner.
  button->SetParent(&form);
  button->SetPlaySync(true);
  button->SetSound(std::unique_ptr<TWaveImage>(Image(Tone(4))).get());
  auto* fileButton = new TWaveFileBtn(&form);
  fileButton->SetName("FileButton1");
  fileButton->SetParent(&form);
  fileButton->SetFileName("/opt/sounds/ding.wav");
  fileButton->SetPlaySync(true);
}

// ASSERT_TRUE leaves only this helper, not the test; SCOPED_TRACE tags each failure with the form
// it was read from.
void CheckForm(plat::TForm& form, const char* how) {
  SCOPED_TRACE(how);
  auto* wave = form.FindComponentOf<TWave>("Wave1");
  auto* list = form.FindComponentOf<TWaveList>("List1");
  auto* files = form.FindComponentOf<TWaveFileList>("Files1");
  auto* bare = form.FindComponentOf<TWaveFileList>("Files2");
  auto* res = form.FindComponentOf<TWaveRes>("Res1");
  auto* resList = form.FindComponentOf<TWaveResList>("ResList1");
  auto* file = form.FindComponentOf<TWaveFile>("File1");
  auto* button = form.FindComponentOf<TWaveBtn>("Button1");
  auto* fileButton = form.FindComponentOf<TWaveFileBtn>("FileButton1");
  ASSERT_TRUE(wave && list && files && bare && res && resList && file && button && fileButton);
  EXPECT_EQ(wave->PlayOption(), poLoop);
  EXPECT_EQ(Bytes(*wave->Sound()), Tone(1));
  ASSERT_EQ(list->GetCount(), 4);
  // The item text keeps its order, including the entry that has no sound.
  EXPECT_EQ(list->Items()->Text(), "first\r\nsilent\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(Bytes(*list->GetSound(0)), Tone(2));
  EXPECT_EQ(list->GetSound(1), nullptr);
  EXPECT_EQ(Bytes(*list->GetSound(2)), Tone(3, 7));
  EXPECT_EQ(Bytes(*list->GetSound(3)), kHeaderOnly);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(files->FilePath(), "/opt/sounds");
  EXPECT_EQ(files->FileExt(), "ogg");
  EXPECT_EQ(files->Items()->Text(), "ding\r\n");
  EXPECT_EQ(bare->FileExt(), "");
  EXPECT_EQ(res->ResourceDLL(), "sounds.so");
  EXPECT_EQ(res->ResourceName(), "Ding");
  EXPECT_EQ(res->PlayOption(), poSync);
  EXPECT_EQ(resList->Items()->Text(), "Ding\r\n");
  EXPECT_EQ(resList->ResourceDLL(), "more-sounds.so");
  EXPECT_EQ(resList->ItemIndex(), 0);
  EXPECT_EQ(file->FileName(), "/opt/sounds/ding.wav");
  EXPECT_TRUE(button->PlaySync());
  EXPECT_EQ(Bytes(*button->Sound()), Tone(4));
  EXPECT_EQ(fileButton->FileName(), "/opt/sounds/ding.wav");
  EXPECT_TRUE(fileButton->PlaySync());
}

TEST_F(KivwavTest, EveryPublishedPropertySurvivesTextAndBinaryForms) {
  plat::TForm form(nullptr);
  form.SetName("SoundsForm");
  FillForm(form);
  const std::string text = plat::ComponentToText(&form);
  // Properties still at their defaults are left out of the text form.
  EXPECT_EQ(text.find("FileExt = 'WAV'"), std::string::npos) << "the default is not written";
  plat::TForm fromText(nullptr);
  plat::TextToComponent(text, &fromText);
  CheckForm(fromText, "text");

  plat::TMemoryStream binary;
  plat::WriteComponentToStream(binary, &form);
  binary.SetPosition(0);
  plat::TForm fromBinary(nullptr);
  // Reads the binary form back into a fresh form from position 0, where it was written.
  plat::ReadComponentFromStream(binary, &fromBinary);
  CheckForm(fromBinary, "binary");
  // Writing the form read back from binary gives the same text, so both formats hold the same
  // values.
  EXPECT_EQ(plat::ComponentToText(&fromBinary), text);
}

TEST_F(KivwavTest, DamagedListDataIsAClearReadError) {
  TWaveList list(nullptr);
  list.SetName("List1");
  list.AddSound("only", Image(Tone(1)));
  const std::string text = plat::ComponentToText(&list);
  // The end of the Data block: damage written there is appended after the last sound's data.
  const size_t end = text.find('}', text.find("Data = {"));
  ASSERT_NE(end, std::string::npos) << text;
  // The test treats the first eight hex digits after the brace as the first sound's byte count.
  const size_t first = text.find_first_of("0123456789ABCDEF", text.find("Data = {") + 8);
  struct Case {
    const char* Name;
    size_t At;        // where the damage goes
    size_t Replaced;  // how many hex digits it replaces
    const char* Damage;
    const char* Error;
  };
  const Case cases[] = {
      {"more sounds than entries", end, 0, "00000000", "Wave list data holds more sounds than the list's 1 entries"},
      {"negative count", first, 8, "FFFFFFFF", "the byte count -1 is negative"},
      {"count past the end", first, 8, "FFFFFF00", "exceeds the"},
  };
  for (const Case& c : cases) {
    std::string damaged = text;
    damaged.replace(c.At, c.Replaced, c.Damage);
    TWaveList back(nullptr);
    std::string error = ErrorOf([&] { plat::TextToComponent(damaged, &back); });
    // Every kind of damage surfaces as an EReadError, and each names its own cause.
    EXPECT_EQ(error.rfind("EReadError: ", 0), 0u) << c.Name << ": " << error;
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
  }
}

TEST_F(KivwavTest, ButtonsPlayThenClick) {
  plat::TForm form(nullptr);
  auto* button = new TWaveBtn(&form);
  button->SetParent(&form);
  std::vector<std::string> seen;
  // Binds the OnClick event to a lambda, which records how many player calls were already made at
  // the moment of the click.
  struct Target : plat::TObject {
    std::function<void()> Run;
    void Click(plat::TObject*) { Run(); }
  } target;
  target.Run = [&] { seen.push_back("click after " + std::to_string(SoundPlayer().Calls().size()) + " calls"); };
  button->SetOnClick(plat::TNotifyEvent(&target, &Target::Click));
  button->Click();
  // Without a sound the button still fires OnClick, and the player is never called.
  EXPECT_EQ(seen, (std::vector<std::string>{"click after 0 calls"})) << "no sound: only the click";
  button->SetSound(std::unique_ptr<TWaveImage>(Image(Tone(6))).get());
  form.Show();
  plat::input::ClickControl(button);  // a real press and release
  // One call was recorded before the handler ran, so the sound plays before OnClick.
  EXPECT_EQ(seen.back(), "click after 1 calls");
  EXPECT_EQ(Calls(), CallList{"tone 6/7"});
  button->SetPlaySync(true);
  // SetPlaySync sets the poSync option on the button's wave.
  EXPECT_EQ(button->Wave()->PlayOption(), poSync);
  EXPECT_EQ(Calls(), CallList{"stop"}) << "at run time the option change stops the player";
  auto* designed = new TWaveBtn(&form);
  designed->SetDesigning(true);
  designed->SetPlaySync(true);
  EXPECT_EQ(Calls(), CallList{}) << "in the designer it does not";
  button->Click();
  // The flags are now those of poSync.
  EXPECT_EQ(Calls(), CallList{"tone 6/6"});

  auto* fileButton = new TWaveFileBtn(&form);
  fileButton->SetParent(&form);
  fileButton->SetOnClick(plat::TNotifyEvent(&target, &Target::Click));
  fileButton->Click();
  // A file button with no file name makes no player call, but its click still runs.
  EXPECT_EQ(Calls(), CallList{});
  fileButton->SetFileName("/no/such.wav");
  fileButton->Click();
  EXPECT_EQ(Calls(), CallList{"file /no/such.wav/3!"});
  // Five clicks, five handler runs: OnClick fires whether the sound is missing, plays, or fails.
  EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
