// Persistent memory: the stored form "Data" (and damaged forms), validated
// replacement that keeps the old bytes on any failure, the change events,
// assignment, raw-data resources of a library loaded by name, and the
// clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Kivconst.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FormStream.h"
#include "platform/core/Modules.h"
#include "platform/core/Stream.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForm.h"
#include "platform/core/TypeInfo.h"
#include "services/Kivmem.h"
#include "support/TestSupport.h"

using namespace kiv;

namespace {

// Refuses content that starts with 'X'.
class TPickyMemory : public TPersistentMemory {
  KIV_CLASS(TPickyMemory, TPersistentMemory)
public:
  int Validated = 0;

protected:
  // Called with the candidate bytes at position 0, before they replace the current bytes. Throwing
  // refuses them. Validated counts the calls so tests can see when validation was skipped.
  void ValidateDataFormat(plat::TMemoryStream& data) override {
    ++Validated;
    EXPECT_EQ(data.Position(), 0);
    // Only the first byte is checked, so empty content always passes.
    if (data.Size() > 0 && data.Memory()[0] == 'X') throw plat::EInvalidOperation("refused");
  }
};
KIV_IMPLEMENT_CLASS(TPickyMemory)

// A component that publishes one block, to stream it with a form.
class TBlockHolder : public plat::TComponent {
  KIV_CLASS(TBlockHolder, plat::TComponent)
public:
  explicit TBlockHolder(plat::TComponent* owner) : TComponent(owner) {}
  TPickyMemory* Block() const { return fBlock.get(); }
  // Assign copies into the held block, so a form read through this setter keeps fBlock and its
  // validation.
  void SetBlock(TPickyMemory* value) { fBlock->Assign(value); }

private:
  // Created with the holder, so Block() never returns null.
  std::unique_ptr<TPickyMemory> fBlock = std::make_unique<TPickyMemory>();
};
KIV_BEGIN_CLASS(TBlockHolder)
  b.Prop("Block", &TBlockHolder::Block, &TBlockHolder::SetBlock);
KIV_END_CLASS

// A stream whose size promises more bytes than it delivers.
class TShortStream : public plat::TStream {
public:
  // `claimed` is the size reported by seeking from the end, while only fBytes can actually be
  // read.
  TShortStream(std::string bytes, int64_t claimed) : fBytes(std::move(bytes)), fClaimed(claimed) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Reads at most what is left of fBytes and never goes below 0. Example: "abc" claiming 10
    // gives 3 bytes on the first read of 10 and 0 after that.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, static_cast<int64_t>(fBytes.size()) - fPos));
    if (n > 0) std::memcpy(buffer, fBytes.data() + fPos, static_cast<size_t>(n));
    fPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, plat::TSeekOrigin origin) override {
    // soEnd counts from fClaimed, so the size found by seeking to the end is 10 here although only
    // 3 bytes exist.
    fPos = offset + (origin == plat::soCurrent ? fPos : origin == plat::soEnd ? fClaimed : 0);
    return fPos;
  }

private:
  std::string fBytes;
  int64_t fClaimed;
  int64_t fPos = 0;
};

std::string Bytes(const TPersistentMemory& block) {
  // Empty() is tested first so Memory() is never read for an empty block.
  return block.Empty() ? std::string() : std::string(reinterpret_cast<const char*>(block.Memory()), block.Size());
}

// Counts the events of a block as "changing:<bytes>" / "change:<bytes>".
struct TEventLog {
  std::vector<std::string> Events;
  TPersistentMemory* Block = nullptr;
  // Each entry records the block's bytes at event time, so "changing:" shows the old content and
  // "change:" the new.
  void Changing(plat::TObject* sender) {
    EXPECT_EQ(sender, Block);
    Events.push_back("changing:" + Bytes(*Block));
  }
  void Change(plat::TObject*) { Events.push_back("change:" + Bytes(*Block)); }
  // An object with methods for the events.
  struct Target : plat::TObject {
    TEventLog* Log = nullptr;
    void Changing(plat::TObject* s) { Log->Changing(s); }
    void Change(plat::TObject* s) { Log->Change(s); }
  } Sink;
  void Attach(TPersistentMemory& block) {
    Block = &block;
    Sink.Log = this;
    block.SetOnChanging(plat::TNotifyEvent(&Sink, &Target::Changing));
    block.SetOnChange(plat::TNotifyEvent(&Sink, &Target::Change));
  }
};

template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const plat::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no error";
}

class KivmemTest : public ::testing::Test {
protected:
  // Registering lets form reading resolve the class name TBlockHolder. It is unregistered in
  // TearDown so the tests stay independent.
  void SetUp() override { plat::RegisterClass(TBlockHolder::StaticClass()); }
  void TearDown() override { plat::UnRegisterClass(TBlockHolder::StaticClass()); }
};

TEST_F(KivmemTest, DataIsTheCountAndTheBytesAndOnlyWhenNotEmpty) {
  TBlockHolder holder(nullptr);
  holder.SetName("Holder");
  EXPECT_EQ(plat::ComponentToText(&holder).find("Data"), std::string::npos) << "an empty block writes nothing";

  const char bytes[] = {1, 2, 3};
  holder.Block()->SetData(bytes, 3);
  plat::TMemoryStream direct;
  holder.Block()->WriteData(direct);
  // Data is a 4-byte little-endian count followed by the bytes: 3 becomes 03 00 00 00, then 01 02
  // 03.
  EXPECT_EQ(direct.Bytes(), std::string("\x03\x00\x00\x00\x01\x02\x03", 7));

  // In a binary form the value sits inside the binary property's own length prefix.
  plat::TMemoryStream binary;
  plat::WriteComponentToStream(binary, &holder);
  // After the property name come one byte the test fixes, a 4-byte length of 7, and the same 7
  // bytes as above.
  EXPECT_NE(binary.Bytes().find(std::string("Block.Data\x0A\x07\x00\x00\x00\x03\x00\x00\x00\x01\x02\x03", 22)),
            std::string::npos);
  const std::string text = plat::ComponentToText(&holder);
  EXPECT_NE(text.find("Block.Data = {03000000010203}"), std::string::npos) << text;

  TBlockHolder back(nullptr);
  plat::TextToComponent(text, &back);
  EXPECT_EQ(Bytes(*back.Block()), std::string("\x01\x02\x03", 3));

  // A stored count of 0 empties a block that held bytes.
  std::string zero = text;
  // Replaces count and bytes with a count of 0 and no bytes.
  zero.replace(zero.find("03000000010203"), 14, "00000000");
  plat::TextToComponent(zero, &back);
  EXPECT_TRUE(back.Block()->Empty());
}

TEST_F(KivmemTest, DamagedCountsAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* Name;
    std::string Data;
    const char* Error;
  };
  // Read as a count, all FF is -1 and 00 00 00 80 is the most negative 32-bit value. Case 3 is 5
  // with 2 bytes after it, case 4 the largest value with none, and the last case is too short to
  // hold a count.
  const Case cases[] = {
      {"negative", std::string("\xFF\xFF\xFF\xFF\x01\x02", 6), "the byte count -1 is negative"},
      {"most negative", std::string("\x00\x00\x00\x80", 4), "the byte count -2147483648 is negative"},
      {"past the end", std::string("\x05\x00\x00\x00\x01\x02", 6), "the byte count 5 exceeds the 2 bytes that follow"},
      {"huge", std::string("\xFF\xFF\xFF\x7F", 4), "the byte count 2147483647 exceeds the 0 bytes that follow"},
      {"no count", std::string("\x01\x00", 2), "Stream read error"},
  };
  for (const Case& c : cases) {
    TPickyMemory block;
    block.SetData("old", 3);
    TEventLog log;
    log.Attach(block);
    plat::TMemoryStream stream(c.Data);
    std::string error = ErrorOf([&] { block.ReadData(stream); });
    EXPECT_EQ(error.rfind("EReadError: ", 0), 0u) << c.Name << ": " << error;
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
    // Count errors are raised before anything changes, so the old bytes stay and no events fire.
    EXPECT_EQ(Bytes(block), "old") << c.Name;
    EXPECT_TRUE(log.Events.empty()) << c.Name;
  }

  // Through a whole form: the read fails with the same clear error.
  TBlockHolder holder(nullptr);
  holder.SetName("Holder");
  std::string error =
      ErrorOf([&] { plat::TextToComponent("object Holder: TBlockHolder\n  Block.Data = {FFFFFFFF}\nend\n", &holder); });
  EXPECT_NE(error.find("is negative"), std::string::npos) << error;
}

TEST_F(KivmemTest, RefusedOrShortContentKeepsTheOldBytesAndRaisesNoEvent) {
  TPickyMemory block;
  block.SetData("old", 3);
  // Cleared so the test can see that failed loads leave Modified untouched.
  block.SetModified(false);
  TEventLog log;
  log.Attach(block);

  const std::string bad = kivtest::TestPath("bad.bin");
  kivtest::WriteFile(bad, "Xnot acceptable");
  EXPECT_EQ(ErrorOf([&] { block.LoadFromFile(bad); }), "EInvalidOperation: refused");
  // Claims 10 bytes but delivers 3, so reading the full size fails.
  TShortStream shortStream("abc", 10);
  EXPECT_EQ(ErrorOf([&] { block.LoadFromStream(shortStream); }), "EReadError: Stream read error");
  EXPECT_EQ(ErrorOf([&] { block.LoadFromFile(kivtest::TestPath("missing.bin")); }).rfind("EFOpenError", 0), 0u);
  EXPECT_EQ(Bytes(block), "old");
  EXPECT_TRUE(log.Events.empty());
  EXPECT_FALSE(block.Modified());

  // Accepted content: one event each, old bytes before, new after.
  const std::string good = kivtest::TestPath("good.bin");
  kivtest::WriteFile(good, "new bytes");
  block.LoadFromFile(good);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changing:old", "change:new bytes"}));
  EXPECT_TRUE(block.Modified());
  block.SaveToFile(kivtest::TestPath("saved.bin"));
  EXPECT_EQ(kivtest::ReadFile(kivtest::TestPath("saved.bin")), "new bytes");

  // At the end of a stream: emptied, without validation.
  log.Events.clear();
  const int validated = block.Validated;
  // The position is at the end (8 of 8), so nothing remains. The block is emptied without calling
  // the validator, and both events still fire.
  plat::TMemoryStream atEnd(std::string("whatever"));
  atEnd.SetPosition(8);
  block.LoadFromStream(atEnd);
  EXPECT_TRUE(block.Empty());
  EXPECT_EQ(block.Validated, validated);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changing:new bytes", "change:"}));
}

TEST_F(KivmemTest, AssignCopiesClearsOrRefuses) {
  TPickyMemory source;
  source.SetData("source", 6);
  TPickyMemory block;
  block.SetData("old", 3);
  TEventLog log;
  log.Attach(block);

  block.Assign(&source);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changing:old", "change:source"}));
  EXPECT_EQ(Bytes(source), "source");
  EXPECT_NE(block.Memory(), source.Memory()) << "a copy, not shared bytes";

  // Assigning a block to itself leaves its bytes as they are.
  block.Assign(&block);  // its own bytes
  EXPECT_EQ(Bytes(block), "source");

  TPersistentMemory refused;  // a plain block takes anything; this one does not
  refused.SetData("Xbad", 4);
  log.Events.clear();
  // The target's validator refuses the source's first byte, so nothing changes and no event fires.
  EXPECT_EQ(ErrorOf([&] { block.Assign(&refused); }), "EInvalidOperation: refused");
  EXPECT_EQ(Bytes(block), "source");
  EXPECT_TRUE(log.Events.empty());

  plat::TStringList notABlock;
  EXPECT_EQ(ErrorOf([&] { block.Assign(&notABlock); }), "EConvertError: Cannot assign a TStringList to a TPickyMemory");
  // A null source empties the block and fires both events.
  block.Assign(nullptr);
  EXPECT_TRUE(block.Empty());
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changing:source", "change:"}));
}

TEST_F(KivmemTest, ModifiedTrueAnnouncesAChangeFalseOnlyClears) {
  TPickyMemory block;
  EXPECT_FALSE(block.Modified());
  TEventLog log;
  log.Attach(block);
  // True fires both events without changing the bytes. False fires none.
  block.SetModified(true);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"changing:", "change:"}));
  block.SetModified(false);
  EXPECT_FALSE(block.Modified());
  EXPECT_EQ(log.Events.size(), 2u);
  // Clear sets Modified even though the block was already empty.
  block.Clear();
  EXPECT_TRUE(block.Modified()) << "every change sets it";
}

TEST_F(KivmemTest, RawDataResourcesOfALibraryLoadedByName) {
  const std::string tone = kivtest::ReadFile(std::string(SERVICES_FIXTURES) + "/tone.wav");
  TPickyMemory block;
  // The named library is loaded for the lookup, the raw-data resource is copied, and the library
  // is freed again.
  block.LoadFromResource("kivtest_soundres", "Tone");
  EXPECT_EQ(Bytes(block), tone);
  EXPECT_EQ(plat::FindModule("kivtest_soundres"), nullptr) << "the library is freed after the lookup";

  block.SetData("old", 3);
  struct Case {
    const char* Module;
    const char* Name;
    std::string Error;
  };
  // The expected texts are built like the errors, from FmtLoadStr with the ids shown. One names
  // the library that failed to load, and the others name the missing resource.
  const Case cases[] = {
      {"kivtest_absent", "Tone", "EResNotFound: " + FmtLoadStr(16043, 0, std::string("kivtest_absent"))},
      {"kivtest_soundres", "Missing", "EResNotFound: " + FmtLoadStr(16044, std::string("Missing"))},
      {"", "Missing", "EResNotFound: " + FmtLoadStr(16044, std::string("Missing"))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { block.LoadFromResource(c.Module, c.Name); }), c.Error) << c.Module << " " << c.Name;
    EXPECT_EQ(Bytes(block), "old");
    EXPECT_EQ(plat::FindModule("kivtest_soundres"), nullptr) << "freed on the failure path too";
  }
  EXPECT_EQ(FmtLoadStr(16043, 0, std::string("x")), "Error 0 loading DLL 'x'");
  // An empty resource name loads nothing and raises nothing.
  block.LoadFromResource("kivtest_soundres", "");  // nothing
  EXPECT_EQ(Bytes(block), "old");

  // Without a module name the loaded modules are searched.
  plat::HMODULE lib = plat::LoadLibraryForResources("kivtest_soundres");
  block.LoadFromResource("", "blob");
  EXPECT_EQ(Bytes(block), std::string("\x01\x02\x03", 3));
  plat::FreeLibrary(lib);
}

TEST_F(KivmemTest, ClipboardFormats) {
  const uint32_t format = plat::RegisterClipboardFormat("KIV test block");
  plat::Clipboard().Clear();
  TPickyMemory empty;
  // ChangeCount shows whether anything was put on the clipboard.
  const uint64_t before = plat::Clipboard().ChangeCount();
  empty.CopyToClipboardFormat(format);
  EXPECT_EQ(plat::Clipboard().ChangeCount(), before) << "an empty block puts nothing on the clipboard";

  TPickyMemory block;
  block.SetData("old", 3);
  TEventLog log;
  log.Attach(block);
  block.PasteFromClipboardFormat(format);
  EXPECT_EQ(Bytes(block), "old");
  EXPECT_TRUE(log.Events.empty()) << "no data of the format: nothing happens";

  TPickyMemory source;
  source.SetData("on the clipboard", 16);
  source.CopyToClipboardFormat(format);
  block.PasteFromClipboardFormat(format);
  EXPECT_EQ(Bytes(block), "on the clipboard");
  EXPECT_EQ(log.Events.size(), 2u);
  // Afterwards the data earlier copied in `format` is still on the clipboard.
  block.CopyToClipboard();  // no format of its own: nothing
  EXPECT_TRUE(plat::Clipboard().HasFormat(format));
}

}  // namespace
