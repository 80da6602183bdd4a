// The in-process clipboard: formats by number, the open / close bracket,
// text in both encodings, and a back end that observes and provides contents.
#include <gtest/gtest.h>

#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"

namespace {

using plat::Clipboard;

// Lookup by name ignores case, so the lower-case name returns the same number; standard and
// unknown formats have an empty name.
TEST(Clipboard, RegisteredFormatsAreNumberedFromC000) {
  uint32_t a = plat::RegisterClipboardFormat("Kiv Test Format A");
  uint32_t b = plat::RegisterClipboardFormat("Kiv Test Format B");
  EXPECT_GE(a, plat::CF_FIRSTREGISTERED);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  EXPECT_EQ(plat::RegisterClipboardFormat("kiv test format a"), a);
  EXPECT_EQ(plat::GetClipboardFormatName(a), "Kiv Test Format A");
  EXPECT_EQ(plat::GetClipboardFormatName(plat::CF_TEXT), "");
  EXPECT_EQ(plat::GetClipboardFormatName(0xFFFF), "");
  EXPECT_THROW(plat::RegisterClipboardFormat(""), plat::EInvalidOperation);
  // SetData rejects each of these numbers with EInvalidOperation.
  for (uint32_t bad : {0u, 0x10000u, 0xFFFEu}) EXPECT_THROW(Clipboard().SetData(bad, "x"), plat::EInvalidOperation) << bad;
}

TEST(Clipboard, EachSetterOutsideABracketReplacesEverything) {
  plat::TClipboard& cb = Clipboard();
  // The clipboard is one shared object for the whole process, so the test checks the change count
  // relative to its start.
  uint64_t start = cb.ChangeCount();
  cb.SetData(plat::CF_WAVE, std::string("RIFF\0\0", 6));
  EXPECT_TRUE(cb.HasFormat(plat::CF_WAVE));
  cb.SetAsText("hello");
  EXPECT_FALSE(cb.HasFormat(plat::CF_WAVE));
  EXPECT_EQ(cb.AsText(), "hello");
  // One change per setter: SetAsText counts once although it fills two formats.
  EXPECT_EQ(cb.ChangeCount(), start + 2);
  cb.Clear();
  EXPECT_FALSE(cb.HasFormat(plat::CF_TEXT));
  EXPECT_TRUE(cb.Formats().empty());
  EXPECT_EQ(cb.AsText(), "");
  std::string bytes = "kept";
  // A failed GetData leaves the output string as it was.
  EXPECT_FALSE(cb.GetData(plat::CF_BITMAP, bytes));
  EXPECT_EQ(bytes, "kept");
}

TEST(Clipboard, ABracketPutsSeveralFormatsOfOneItem) {
  plat::TClipboard& cb = Clipboard();
  cb.SetAsText("old");
  cb.Open();
  cb.SetData(plat::CF_BITMAP, "pixels");  // the first change empties the clipboard
  cb.Open();                              // brackets nest
  cb.SetData(plat::CF_DIB, "dib");
  cb.Close();
  cb.SetData(plat::CF_BITMAP, "pixels 2");  // a format set again is replaced
  cb.Close();
  cb.Close();  // one Close too many does nothing
  // Formats keep the order in which they were first set, so the replaced bitmap is still first.
  EXPECT_EQ(cb.Formats(), (std::vector<uint32_t>{plat::CF_BITMAP, plat::CF_DIB}));
  std::string bytes;
  ASSERT_TRUE(cb.GetData(plat::CF_BITMAP, bytes));
  EXPECT_EQ(bytes, "pixels 2");
  EXPECT_FALSE(cb.HasFormat(plat::CF_TEXT));
}

TEST(Clipboard, TextIsOfferedInBothEncodings) {
  plat::TClipboard& cb = Clipboard();
  // Setting text fills both formats, in the order checked below.
  cb.SetAsText("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
  EXPECT_EQ(cb.Formats(), (std::vector<uint32_t>{plat::CF_TEXT, plat::CF_UNICODETEXT}));
  std::string wide;
  ASSERT_TRUE(cb.GetData(plat::CF_UNICODETEXT, wide));
  EXPECT_EQ(wide, std::string("G\0r\0\xFC\0\xDF\0e\0 \0\x3D\xD8\x00\xDE", 16));
  // Reading wide text stops at the first zero code unit, so the bytes after it are dropped.
  cb.SetData(plat::CF_UNICODETEXT, std::string("h\0i\0\0\0junk", 10));
  EXPECT_EQ(cb.AsText(), "hi");
  cb.SetData(plat::CF_UNICODETEXT, std::string("\x00\xD8x\0", 4));  // a lone surrogate
  // The unpaired unit becomes a replacement sequence while the character after it survives.
  EXPECT_EQ(cb.AsText(), "\xEF\xBF\xBDx");
}

// Counts publications and fetches; FetchContents hands over Offer once and then clears it, so the
// next fetch returns false.
class TRecordingBackend : public plat::TClipboardBackend {
public:
  void ContentsChanged(const plat::TClipboardContents& contents) override {
    ++Published;
    Last = contents;
  }
  bool FetchContents(plat::TClipboardContents& contents) override {
    ++Fetches;
    if (Offer.empty()) return false;
    contents = Offer;
    Offer.clear();
    return true;
  }
  int Published = 0;
  int Fetches = 0;
  plat::TClipboardContents Last;
  plat::TClipboardContents Offer;
};

TEST(Clipboard, BackEndObservesCompletedChangesAndProvidesOthers) {
  plat::TClipboard& cb = Clipboard();
  TRecordingBackend backend;
  plat::TClipboardBackend* previous = cb.SetBackend(&backend);
  cb.Open();
  cb.SetAsText("a");
  cb.SetData(plat::CF_BITMAP, "b");
  // Inside a bracket nothing is published yet.
  EXPECT_EQ(backend.Published, 0);
  cb.Close();
  // Closing the bracket publishes once for both setters.
  EXPECT_EQ(backend.Published, 1);
  ASSERT_EQ(backend.Last.size(), 2u);
  EXPECT_EQ(backend.Last[1].Data, "b");

  uint64_t count = cb.ChangeCount();
  backend.Offer = {{plat::CF_TEXT, "from another program"}};
  // Reading text fetches from the back end; the fetched contents replace the local ones, so the
  // bitmap disappears, and this counts as one change.
  EXPECT_EQ(cb.AsText(), "from another program");
  EXPECT_EQ(cb.ChangeCount(), count + 1);
  EXPECT_FALSE(cb.HasFormat(plat::CF_BITMAP));
  EXPECT_EQ(backend.Published, 1);  // what came from outside is not sent back

  // Pushed contents also count as a change.
  cb.ReplaceContents({{plat::CF_DIB, "pushed"}});
  EXPECT_TRUE(cb.HasFormat(plat::CF_DIB));
  EXPECT_EQ(cb.ChangeCount(), count + 2);
  // The back end is a local object, so the previous one is put back before it goes out of scope;
  // SetBackend returns the one it replaces.
  EXPECT_EQ(cb.SetBackend(previous), &backend);
  // Leaves the shared clipboard empty for later tests.
  cb.Clear();
}

}  // namespace
