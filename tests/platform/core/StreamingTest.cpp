// Form streaming: value encodings, a round trip of a tree that uses every
// property kind, defaults and stored rules, reference fix-ups before Loaded,
// inherited forms, other roots, pasting, reader events, and the errors of
// broken streams (with their byte offsets).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "StreamingFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FormStream.h"
#include "platform/core/Modules.h"
#include "platform/core/Resources.h"
#include "platform/core/TextForm.h"

using namespace plat;
using namespace strmfix;

namespace {

// The form of the round trip, in the writer's own layout.
const char* const kMainForm = R"(object MainForm: TFxForm
  Caption = 'Main form'
  OnShow = FormShow
  object Data1: TFxData
    Tag = -5
    Lines.Strings = (
      'alpha'
      'beta'
      '')
    Items = <
      item
        Caption = 'first'
        Link = Edit1
      end
      item
        Width = 75
      end>
    Left = 16
    Top = 24
    Blob = {00FF10}
    Points = (
      1
      -2
      300000)
  end
  object Panel1: TFxWidget
    Caption = 'Panel'
    Anchors = [akLeft, akTop, akRight]
    Buddy = Label2
    object Edit1: TFxWidget
      Tag = 7
      Caption = 
        'A caption long enough to be split over lines: '#39'quoted'#39', Caf)" "\xE9" R"( and' +
        ' Café in UTF-8, then a line break'#13#10'and the rest'
      Shape = shpTriangle
      Visible = False
      Ratio = 0.75
      Big = 9000000000
      Mark = 'x'
      Small = -300
      Count = 0
      Color = clRed
      Font.Name = 'Arial'
      Font.Size = 12
      Font.Style = [fsBold, fsStrike]
      Font.Color = 4660
      OnClick = WidgetClick
      OnValue = ValueChanged
    end
  end
  object Label2: TFxWidget
    Hint = 'tip'
    Anchors = []
    Ratio = -2.5E-20
    Color = clWindow
    Buddy = Owner
    OnClick = OtherClick
  end
end
)";

// The message of what `f` raises; other classes than EReadError say so.
std::string ReadError(const std::function<void()>& f) {
  // Only exceptions derived from Exception are caught; any other throw escapes to gtest, which
  // fails the test as an uncaught exception.
  try {
    f();
  } catch (const Exception& e) {
    // EReadError messages come back bare. Any other class is prefixed with its name and a colon,
    // which is why some expected strings below begin with EClassNotFound or EComponentError.
    if (std::string(e.ClassName()) == "EReadError") return e.Message();
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  // Reached when f finishes normally, so a case that should have failed shows up as a mismatch
  // against this text.
  return "no error";
}

// Each int is narrowed to char, so values 0x80 to 0xFF keep their low 8 bits. Embedded zero bytes
// stay because std::string stores its own length.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Runs f against a writer on a fresh memory stream and returns every byte written. FlushBuffer is
// called first so that output the writer still holds reaches the stream before Bytes reads it.
std::string WriteValues(const std::function<void(TWriter&)>& f) {
  TMemoryStream stream;
  TWriter writer(stream);
  f(writer);
  writer.FlushBuffer();
  return stream.Bytes();
}

// Each test starts with the fixture classes registered, an empty Loaded log and a count of live
// components. TearDown demands the same count at the end, so every component a test makes,
// including ones a failing reader made, must be freed exactly once.
class Streaming : public testing::Test {
protected:
  void SetUp() override {
    RegisterFixtureClasses();
    // The log keeps growing across tests; clearing it lets a test compare the whole log with an
    // exact list.
    LoadedLog().clear();
    // Taken after registration, so anything RegisterFixtureClasses leaves alive is part of the
    // baseline.
    fLiveBefore = LiveComponents();
  }
  void TearDown() override { EXPECT_EQ(LiveComponents(), fLiveBefore) << "components leaked or freed twice"; }

  int fLiveBefore = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Values.

TEST_F(Streaming, IntegersUseTheSmallestTagAndReadBack) {
  struct Case {
    int64_t value;
    std::string bytes;
  };
  // Each value sits at a width boundary. For example, 127 still fits one signed byte but 128 does
  // not, so 128 takes the next tag and two little-endian bytes (0x80, 0). Likewise, 2^31 is the
  // first value past int32 and needs the eight-byte form.
  const Case cases[] = {
      {0, Bytes({2, 0})},
      {-128, Bytes({2, 0x80})},
      {127, Bytes({2, 0x7F})},
      {128, Bytes({3, 0x80, 0})},
      {-32768, Bytes({3, 0, 0x80})},
      {32768, Bytes({4, 0, 0x80, 0, 0})},
      {std::numeric_limits<int32_t>::min(), Bytes({4, 0, 0, 0, 0x80})},
      {int64_t{1} << 31, Bytes({19, 0, 0, 0, 0x80, 0, 0, 0, 0})},
      {std::numeric_limits<int64_t>::min(), Bytes({19, 0, 0, 0, 0, 0, 0, 0, 0x80})},
  };
  // Each value is written and then read back. The position check shows the reader consumed exactly
  // the bytes the writer chose, whatever the width.
  for (const Case& c : cases) {
    std::string bytes = WriteValues([&](TWriter& w) { w.WriteInteger(c.value); });
    EXPECT_EQ(bytes, c.bytes) << c.value;
    TMemoryStream in(bytes);
    TReader reader(in);
    EXPECT_EQ(reader.ReadInt64(), c.value);
    EXPECT_EQ(reader.Position(), static_cast<int64_t>(bytes.size()));
  }
}

TEST_F(Streaming, StringsIdentsAndOtherValuesKeepTheirTags) {
  // 255 is the longest length the short form can hold. The 256-character string needs the form
  // with a four-byte length, which starts at offset 257: two header bytes plus 255 characters of
  // the first string.
  std::string s255(255, 'a'), s256(256, 'b');
  std::string bytes = WriteValues([&](TWriter& w) {
    w.WriteString(s255);
    w.WriteString(s256);
    w.WriteIdent("True");
    w.WriteIdent("nil");
    w.WriteIdent("clRed");
    w.WriteChar('q');
    w.WriteCurrency(-15000);
    w.WriteDate(45000.25);
    w.WriteSingle(1.5f);
    w.WriteBinary([](TStream& s) { s.WriteString("xyz"); });
    w.WriteBoolean(false);
  });
  EXPECT_EQ(bytes.substr(0, 2), Bytes({6, 255}));
  EXPECT_EQ(bytes.substr(257, 5), Bytes({12, 0, 1, 0, 0}));
  TMemoryStream in(bytes);
  TReader r(in);
  EXPECT_EQ(r.ReadString(), s255);
  EXPECT_EQ(r.ReadString(), s256);
  // NextValue only peeks. The identifier True is stored as a boolean tag, yet ReadIdent still
  // returns it as the text True.
  EXPECT_EQ(r.NextValue(), vaTrue);
  EXPECT_EQ(r.ReadIdent(), "True");
  EXPECT_EQ(r.ReadIdent(), "nil");
  EXPECT_EQ(r.ReadIdent(), "clRed");
  EXPECT_EQ(r.ReadChar(), 'q');
  EXPECT_EQ(r.ReadCurrency(), -15000);
  // Exact equality is sound because 45000.25 and 1.5 are exact binary fractions, so a lossless
  // encoding returns them unchanged.
  EXPECT_EQ(r.ReadDate(), 45000.25);
  EXPECT_EQ(r.ReadSingle(), 1.5f);
  EXPECT_EQ(r.ReadBinary(), "xyz");
  EXPECT_FALSE(r.ReadBoolean());
  // Reaching Size shows that no value left trailing bytes behind.
  EXPECT_EQ(r.Position(), in.Size());
}

TEST_F(Streaming, WideAndUtf8StringsAreReadAsUtf8) {
  // "é€😀" as UTF-16 (with a surrogate pair) and as UTF-8.
  std::string wide = Bytes({18, 4, 0, 0, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE});
  // A four-byte length precedes the UTF-8 bytes, which come back unchanged.
  std::string utf8 = Bytes({20, 3, 0, 0, 0}) + "abc";
  TMemoryStream in(wide + utf8);
  TReader r(in);
  // The surrogate pair must become a single four-byte UTF-8 sequence, not two three-byte ones,
  // after the two- and three-byte sequences for the first two characters.
  EXPECT_EQ(r.ReadString(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(r.ReadString(), "abc");
}

TEST_F(Streaming, ExtendedFloatsConvertExactly) {
  struct Known {
    double value;
    std::string bytes;
  };
  // Each entry is ten bytes in the 80-bit extended layout: the 64-bit mantissa little-endian, then
  // a 16-bit sign-and-exponent word. The leading mantissa bit is explicit, unlike in a double.
  const Known known[] = {
      {1.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {-2.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
      {0.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {-0.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
      {std::numeric_limits<double>::infinity(), Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
      // The smallest denormal double, 2^-1074, is a normal extended.
      {std::numeric_limits<double>::denorm_min(), Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B})},
  };
  // This loop checks only encoding; decoding is covered by the bit-for-bit loop below.
  for (const Known& k : known) {
    uint8_t b[10];
    DoubleToExtended(k.value, b);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 10), k.bytes) << k.value;
  }

  // Every double comes back bit for bit, NaN payloads included.
  auto bits = [](double d) {
    uint64_t u;
    // memcpy reads the bits without type punning. Comparing bits, not values, tells -0.0 from 0.0
    // and makes a NaN equal to itself with its payload.
    std::memcpy(&u, &d, 8);
    return u;
  };
  auto fromBits = [](uint64_t u) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  };
  // The list covers normal, extreme, subnormal, infinite and NaN inputs. The subnormals must come
  // back exactly even though extended stores them normalized.
  const double values[] = {M_PI, -1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::min() / 3, 5e-324 * 12345, 0.1,
                           -std::numeric_limits<double>::infinity(), fromBits(0x7FF8000000000000ull),
                           fromBits(0xFFF0000000000123ull), fromBits(0x000FFFFFFFFFFFFFull)};
  for (double v : values) {
    uint8_t b[10];
    DoubleToExtended(v, b);
    // ExtendedToDouble must invert DoubleToExtended for every one of these values.
    EXPECT_EQ(bits(ExtendedToDouble(b)), bits(v)) << v;
  }

  // Extended values that a double cannot hold exactly.
  auto ext = [](uint64_t mantissa, unsigned signExp) {
    uint8_t b[10];
    // The ten bytes are built by hand: the mantissa little-endian in bytes 0 to 7 and the
    // sign-and-exponent word in bytes 8 and 9.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    b[8] = static_cast<uint8_t>(signExp);
    b[9] = static_cast<uint8_t>(signExp >> 8);
    return ExtendedToDouble(b);
  };
  // 1 + 2^-53 is a tie: rounds to even (1.0); 1 + 3*2^-54 rounds up.
  EXPECT_EQ(ext(0x8000000000000400ull, 0x3FFF), 1.0);
  // 0x600 sets the half-unit bit and the bit below it, so the dropped part is above half and the
  // result rounds up to the next double after 1.
  EXPECT_EQ(ext(0x8000000000000600ull, 0x3FFF), 1.0 + std::ldexp(1.0, -52));
  EXPECT_EQ(ext(0x8000000000000C00ull, 0x3FFF), 1.0 + 2 * std::ldexp(1.0, -52));  // tie, odd: up
  EXPECT_EQ(ext(0xFFFFFFFFFFFFFFFFull, 0x3FFF), 2.0);                                  // carries into the exponent
  // The result lies above the largest double, so it must round to infinity rather than wrap or
  // clamp.
  EXPECT_TRUE(std::isinf(ext(0x8000000000000000ull, 0x43FF)));                        // 2^1024
  EXPECT_EQ(ext(0x8000000000000000ull, 0x3BCC), 0.0);                                  // 2^-1075: tie to zero
  // 1.5 times 2^-1075 is three quarters of the smallest denormal. That is past the halfway point,
  // so it rounds up to denorm_min instead of to zero.
  EXPECT_EQ(ext(0xC000000000000000ull, 0x3BCC), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(ext(0x8000000000000000ull, 0x0001), 0.0);                                  // far below
  // The explicit leading bit is clear, so the mantissa is read as 0.5 at exponent 0 instead of
  // being assumed to start with 1.
  EXPECT_EQ(ext(0x4000000000000000ull, 0x3FFF), 0.5);                                  // unnormal
  // The only set fraction bit lies below those a double keeps. Dropping it without care would give
  // infinity, but the result must still be a NaN.
  EXPECT_TRUE(std::isnan(ext(0x8000000000000001ull, 0x7FFF)));                         // payload below double's
  // A zero mantissa with only the sign bit set gives negative zero; signbit tells it from +0,
  // which == cannot.
  EXPECT_TRUE(std::signbit(ext(0, 0x8000)));
}

// ---------------------------------------------------------------------------
// Components.

TEST_F(Streaming, RoundTripOfEveryPropertyKindThroughTextBinaryAndObjects) {
  // Text to objects.
  auto* form = static_cast<TFxForm*>(TextToComponent(kMainForm));
  // The unique_ptr takes ownership before any ASSERT, so an early return still frees the whole
  // tree that TearDown counts.
  std::unique_ptr<TFxForm> owner(form);
  ASSERT_NE(form, nullptr);
  // A null from any lookup stops the test at the ASSERT below.
  auto* data = form->FindComponentOf<TFxData>("Data1");
  auto* panel = form->FindComponentOf<TFxWidget>("Panel1");
  auto* edit = form->FindComponentOf<TFxWidget>("Edit1");
  auto* label = form->FindComponentOf<TFxWidget>("Label2");
  ASSERT_TRUE(data && panel && edit && label);

  EXPECT_EQ(form->Caption(), "Main form");
  EXPECT_EQ(data->Tag(), -5);
  // Each line of the list, including the empty third one, is followed by CRLF, so the text ends
  // with two line breaks.
  EXPECT_EQ(data->Lines()->Text(), "alpha\r\nbeta\r\n\r\n");
  ASSERT_EQ(data->Items()->Count(), 2);
  EXPECT_EQ(data->Items()->Item(0)->Caption(), "first");
  // Link names Edit1, which is read after Data1, so collection items get forward references
  // resolved too.
  EXPECT_EQ(data->Items()->Item(0)->Link(), edit);
  EXPECT_EQ(data->Items()->Item(1)->Width(), 75);
  // Left and Top are packed into DesignInfo with Top in the high 16 bits: (24 << 16) | 16.
  EXPECT_EQ(data->DesignInfo(), (24 << 16) | 16);
  // The explicit length 3 keeps the embedded zero byte, where the C-string constructor would stop.
  EXPECT_EQ(data->Blob, std::string("\x00\xFF\x10", 3));
  EXPECT_EQ(data->Points, (std::vector<int32_t>{1, -2, 300000}));

  EXPECT_EQ(edit->Parent(), panel);
  EXPECT_EQ(panel->Parent(), form);
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(panel->Anchors(), (TFxAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(panel->Buddy(), label);
  // Owner in the stream names the root, so Label2's Buddy is the form itself.
  EXPECT_EQ(label->Buddy(), form);
  EXPECT_EQ(label->Anchors(), TFxAnchors{});
  EXPECT_EQ(label->Ratio(), -2.5e-20);
  EXPECT_EQ(label->Color(), clWindow);
  EXPECT_EQ(label->Hint(), "tip");
  EXPECT_EQ(edit->Tag(), 7);
  // The expected caption shows how each part of the text survives. The #39 codes become quotes and
  // #13#10 becomes CRLF. The raw 0xE9 byte stays a single byte next to the two-byte UTF-8 sequence
  // written as Café.
  EXPECT_EQ(edit->Caption(),
            "A caption long enough to be split over lines: 'quoted', Caf\xE9 and Caf\xC3\xA9 in UTF-8, then a line "
            "break\r\nand the rest");
  EXPECT_EQ(edit->Shape(), shpTriangle);
  EXPECT_FALSE(edit->Visible());
  EXPECT_EQ(edit->Ratio(), 0.75);
  // 9000000000 is beyond int32, so the property takes the 64-bit path in both directions.
  EXPECT_EQ(edit->Big(), 9000000000LL);
  EXPECT_EQ(edit->Mark(), 'x');
  EXPECT_EQ(edit->Small(), -300);
  EXPECT_EQ(edit->Count(), 0);
  EXPECT_EQ(edit->Color(), clRed);
  EXPECT_EQ(edit->Font()->Name(), "Arial");
  EXPECT_EQ(edit->Font()->Size(), 12);
  EXPECT_EQ(edit->Font()->Style(), (TFxStyles{fsBold, fsStrike}));
  EXPECT_EQ(edit->Font()->Color(), 4660);

  // Events are bound to the form's methods.
  edit->OnClick()(edit);
  // WidgetClick adds 1 and OtherClick adds 100 (OtherClick alone gives 100 in the reader-events
  // test), so the two clicks give 101.
  label->OnClick()(label);
  edit->OnValue()(edit, 42);
  form->OnShow()(form);
  EXPECT_EQ(form->Clicks, 101);
  EXPECT_EQ(form->LastValue, 42);
  EXPECT_EQ(form->Shows, 1);

  // Objects to text gives the same text, and so does the binary path.
  EXPECT_EQ(ComponentToText(form), kMainForm);
  // Text and binary convert into each other losslessly. Writing the live objects gives the same
  // bytes as converting the text.
  std::string binary = ObjectTextToBinary(kMainForm);
  EXPECT_EQ(ObjectBinaryToText(binary), kMainForm);
  TMemoryStream written;
  WriteComponentToStream(written, form);
  EXPECT_EQ(written.Bytes(), binary);

  TMemoryStream in(binary);
  // A null root makes the reader create the root; the unique_ptr frees it.
  std::unique_ptr<TComponent> again(ReadComponentFromStream(in, nullptr));
  EXPECT_EQ(ComponentToText(again.get()), kMainForm);
  // The root's end marker is the last byte; nothing trails it.
  EXPECT_EQ(in.Position(), in.Size());
}

TEST_F(Streaming, DefaultsAndStoredRulesDecideWhatIsWritten) {
  TFxForm form(nullptr);
  form.SetName("F");
  // Owned by the form, which frees it. SetParent makes it a child that the writer nests inside the
  // form.
  auto* w = new TFxWidget(&form);
  w->SetName("W");
  w->SetParent(&form);
  const std::string bare = "object F: TFxForm\n  object W: TFxWidget\n  end\nend\n";
  EXPECT_EQ(ComponentToText(&form), bare);

  // Values equal to the declared defaults, a hint the stored rule refuses,
  // and an empty event are not written.
  w->SetCount(3);
  w->SetVisible(true);
  w->SetAnchors({akTop, akLeft});
  w->SetMark(' ');
  w->SetRatio(0.0);
  w->SetHint("auto");
  w->Font()->SetSize(10);
  w->SetOnClick(TNotifyEvent());
  EXPECT_EQ(ComponentToText(&form), bare);

  // Without a declared default, int64 and other properties write every value.
  w->SetCount(4);
  w->SetHint("manual");
  w->SetAnchors({});
  w->SetRatio(std::numeric_limits<double>::quiet_NaN());
  w->SetColor(clRed);
  w->SetBig(1);
  EXPECT_EQ(ComponentToText(&form),
            "object F: TFxForm\n  object W: TFxWidget\n    Hint = 'manual'\n    Anchors = []\n    Ratio = NAN\n"
            "    Big = 1\n    Count = 4\n    Color = clRed\n  end\nend\n");

  // A handler that is not a published method of the root cannot be written.
  w->SetOnClick(TNotifyEvent([](TObject*) {}));
  EXPECT_EQ(ComponentToText(&form).find("OnClick"), std::string::npos);
}

TEST_F(Streaming, ReferencesAreResolvedBeforeLoadedWhichRunsInReadingOrder) {
  // In the log a dash stands for a missing reference: neither Data1 nor Edit1 sets the reference
  // its log line shows.
  std::unique_ptr<TComponent> form(TextToComponent(kMainForm));
  // Panel1 refers to Label2, which comes later in the stream. Loaded runs on
  // the root first, then on each component when it has been read completely
  // (Edit1 before the Panel1 that contains it), with csLoading still set.
  EXPECT_EQ(LoadedLog(), (std::vector<std::string>{"MainForm loading=1", "Data1 partner=- loading=1",
                                                   "Edit1 buddy=- loading=1", "Panel1 buddy=Label2 loading=1",
                                                   "Label2 buddy=MainForm loading=1"}));
  // Loaded saw csLoading during the read, but once reading returns no owned component keeps
  // csLoading or csReading.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponentState state = form->Components(i)->ComponentState();
    EXPECT_FALSE(state.Contains(csLoading) || state.Contains(csReading)) << form->Components(i)->Name();
  }
  EXPECT_FALSE(form->Loading());
}

TEST_F(Streaming, ReadingIntoAnExistingRootAndSubObjectsInPlace) {
  TFxForm form(nullptr);
  TFxFont* font = nullptr;
  {
    // The widget is unnamed. The stream's W2 is added beside it rather than replacing it.
    auto* w = new TFxWidget(&form);
    font = w->Font();
  }
  // The root keeps its identity; a component not in the stream stays.
  TextToComponent("object Renamed: TFxForm\n  Caption = 'x'\n  object W2: TFxWidget\n    Font.Size = 20\n  end\nend\n",
                  &form);
  // The root takes the stream's name but stays the same object.
  EXPECT_EQ(form.Name(), "Renamed");
  EXPECT_EQ(form.Caption(), "x");
  EXPECT_EQ(form.ComponentCount(), 2);
  EXPECT_EQ(form.FindComponentOf<TFxWidget>("W2")->Font()->Size(), 20);
  // Components(0) is still the original widget with the same Font object, so reading into the root
  // rebuilt nothing that was already there.
  EXPECT_EQ(static_cast<TFxWidget*>(form.Components(0))->Font(), font);
}

TEST_F(Streaming, InheritedFormWritesDifferencesAndUpdatesComponentsInPlace) {
  const char* ancestorText =
      "object BaseForm: TFxForm\n"
      "  Caption = 'Base'\n"
      "  object W1: TFxWidget\n"
      "    Caption = 'one'\n"
      "    OnClick = WidgetClick\n"
      "  end\n"
      "  object W2: TFxWidget\n"
      "    Caption = 'two'\n"
      "    Buddy = W1\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TComponent> ancestor(TextToComponent(ancestorText));

  // The descendant starts as a copy of the ancestor, then changes.
  TFxChildForm child(nullptr);
  // Reading the ancestor's text into the child gives it the same named components, which lets the
  // writer pair them with the ancestor's by name.
  TextToComponent(ancestorText, &child);
  auto* w1 = child.FindComponentOf<TFxWidget>("W1");
  w1->SetCaption("changed");
  auto* w3 = new TFxWidget(&child);
  w3->SetName("W3");
  w3->SetParent(&child);
  // Index 1 is what the writer records as [1] after W3's class.
  child.SetChildOrder(w3, 1);  // between W1 and W2
  // ChildClick is a method of the descendant's own class, so the event can be written by name.
  w3->SetOnClick(TNotifyEvent(&child, &TFxChildForm::ChildClick));
  // Clearing a reference the ancestor set must be written as nil explicitly; leaving it out would
  // let the ancestor's W1 come back on reading.
  child.FindComponentOf<TFxWidget>("W2")->SetBuddy(nullptr);

  TMemoryStream stream;
  {
    // The writer lives in this block and is gone before stream.Bytes() is read below; no
    // FlushBuffer call is made here.
    TWriter writer(stream);
    // Each property is compared with the ancestor's. W1 keeps only its changed Caption, since its
    // OnClick matches the ancestor. W2's unchanged Caption is left out.
    writer.WriteDescendent(&child, static_cast<TComponent*>(ancestor.get()));
  }
  std::string text = ObjectBinaryToText(stream.Bytes());
  EXPECT_EQ(text,
            "inherited BaseForm: TFxChildForm\n"
            "  inherited W1: TFxWidget\n"
            "    Caption = 'changed'\n"
            "  end\n"
            "  object W3: TFxWidget [1]\n"
            "    OnClick = ChildClick\n"
            "  end\n"
            "  inherited W2: TFxWidget\n"
            "    Buddy = nil\n"
            "  end\n"
            "end\n");

  // Without an ancestor for the root, OnFindAncestor can still give one to a child.
  {
    TMemoryStream partial;
    TWriter writer(partial);
    // The handler gives an ancestor only for W1. So W1 is written as inherited with its one
    // difference, while W2, with no ancestor, is written in full as a new object.
    writer.SetOnFindAncestor(TFindAncestorEvent(
        [&](TWriter*, TComponent* c, const std::string& name, TComponent*& a, TComponent*& rootAncestor) {
          if (name == "W1") {
            a = ancestor->FindComponent(name);
            rootAncestor = ancestor.get();
          }
          (void)c;
        }));
    writer.WriteRootComponent(&child);
    std::string partialText = ObjectBinaryToText(partial.Bytes());
    EXPECT_NE(partialText.find("  inherited W1: TFxWidget\n    Caption = 'changed'\n  end\n"), std::string::npos)
        << partialText;
    EXPECT_NE(partialText.find("  object W2: TFxWidget\n    Caption = 'two'\n  end\n"), std::string::npos)
        << partialText;
  }

  // Reading: the ancestor's form, then the descendant's changes into the
  // same instance; inherited components are updated, not created again.
  TFxChildForm fresh(nullptr);
  // The target must already hold the ancestor's components, because an inherited entry updates an
  // existing component of that name.
  TextToComponent(ancestorText, &fresh);
  // Kept to show later that W1 is the same object after the descendant's stream is read.
  TComponent* firstW1 = fresh.FindComponent("W1");
  stream.SetPosition(0);
  ReadComponentFromStream(stream, &fresh);
  // Three components: W1 and W2 from the ancestor's text plus the created W3.
  EXPECT_EQ(fresh.ComponentCount(), 3);
  EXPECT_EQ(fresh.FindComponent("W1"), firstW1);
  EXPECT_EQ(static_cast<TFxWidget*>(firstW1)->Caption(), "changed");
  EXPECT_EQ(fresh.FindComponentOf<TFxWidget>("W2")->Caption(), "two");
  EXPECT_EQ(fresh.FindComponentOf<TFxWidget>("W2")->Buddy(), nullptr);
  ASSERT_EQ(fresh.ChildCount(), 3);
  // W3 sits at child index 1 because of the [1] written after its class.
  EXPECT_EQ(fresh.Child(1)->Name(), "W3");
  static_cast<TFxWidget*>(firstW1)->OnClick()(firstW1);
  fresh.Child(1)->OnClick()(fresh.Child(1));
  // 1001 is WidgetClick (1), kept from the ancestor on W1, plus ChildClick (1000) on W3.
  EXPECT_EQ(fresh.Clicks, 1001);

  // An inherited entry without its ancestor component is an error.
  TFxChildForm empty(nullptr);
  // The same stream into a form that lacks the ancestor's components fails at the first inherited
  // entry, W1.
  stream.SetPosition(0);
  EXPECT_EQ(ReadError([&] { ReadComponentFromStream(stream, &empty); }),
            "Byte offset 28: Ancestor for 'W1' not found");
}

TEST_F(Streaming, InheritedComponentFromFormResourcesOfEachClass) {
  // Form resources of TFxForm and of TFxChildForm, in a module of their own.
  static const std::string base = ObjectTextToBinary(
      "object Base: TFxForm\n  Caption = 'from base'\n  object W1: TFxWidget\n    Count = 1\n  end\nend\n");
  // This resource holds text while the base resource holds binary; both load, so the resource
  // reader accepts either.
  static const std::string derived =
      "inherited Derived: TFxChildForm\n  inherited W1: TFxWidget\n    Count = 2\n  end\n"
      "  object W2: TFxWidget\n    Buddy = W1\n  end\nend\n";
  // The table keeps pointers into base and derived, and both are static so the data lives as long
  // as the registration.
  static const TResourceEntry entries[] = {
      {"TFXCHILDFORM", rkForm, "", reinterpret_cast<const unsigned char*>(derived.data()),
       static_cast<uint32_t>(derived.size())},
      {"TFXFORM", rkForm, "", reinterpret_cast<const unsigned char*>(base.data()), static_cast<uint32_t>(base.size())},
  };
  static const TResourceTable table{entries, 2, nullptr, 0};
  HMODULE module = RegisterModule("strmforms", mkLibrary, &table, &table);
  // The guard unregisters the module when the test leaves, even through an exception, so later
  // tests do not see these resources.
  struct Unregister {
    HMODULE m;
    ~Unregister() { UnregisterModule(m); }
  } unregister{module};

  TFxChildForm form(nullptr);
  // Both resources are read, base first: Caption comes from Base, while Count ends at the
  // descendant's 2.
  EXPECT_TRUE(InitInheritedComponent(&form, TFxContainer::StaticClass()));
  EXPECT_EQ(form.Name(), "Derived");
  EXPECT_EQ(form.Caption(), "from base");
  EXPECT_EQ(form.FindComponentOf<TFxWidget>("W1")->Count(), 2);
  // W2's Buddy names W1, which came from the other resource, and it still resolves.
  EXPECT_EQ(form.FindComponentOf<TFxWidget>("W2")->Buddy(), form.FindComponent("W1"));
  // One Loaded pass for both resources, after both were read.
  EXPECT_EQ(LoadedLog(), (std::vector<std::string>{"Derived loading=1", "W1 buddy=- loading=1",
                                                   "W2 buddy=W1 loading=1"}));
  // Without resources below the root ancestor nothing is read.
  TFxChildForm other(nullptr);
  EXPECT_FALSE(InitInheritedComponent(&other, TFxChildForm::StaticClass()));
}

TEST_F(Streaming, ReferencesToComponentsOfOtherRoots) {
  std::vector<TComponent*> globals;
  // The finder searches only this vector, so pushing and popping here decides which roots can be
  // found; unknown names give null.
  int finder = RegisterFindGlobalComponentProc([&](const std::string& name) -> TComponent* {
    for (TComponent* c : globals)
      if (c->Name() == name) return c;
    return nullptr;
  });
  struct Unregister {
    int id;
    ~Unregister() { UnregisterFindGlobalComponentProc(id); }
  } unregister{finder};

  // A root that is already there: resolved before Loaded.
  std::unique_ptr<TComponent> other(TextToComponent("object Other: TFxForm\n  object Target: TFxWidget\n  end\nend\n"));
  // Other becomes findable before F1 is read, so F1's reference resolves during that read.
  globals.push_back(other.get());
  // Cleared so that index 1 below is D's entry from F1 rather than an entry from reading Other.
  LoadedLog().clear();
  std::unique_ptr<TComponent> form(
      TextToComponent("object F1: TFxForm\n  object D: TFxData\n    Partner = Other.Target\n  end\nend\n"));
  EXPECT_EQ(form->FindComponentOf<TFxData>("D")->Partner(), other->FindComponent("Target"));
  EXPECT_EQ(LoadedLog()[1], "D partner=Target loading=1");
  // The reference to another root is written back in its Root.Name form.
  EXPECT_EQ(ComponentToText(form.get()),
            "object F1: TFxForm\n  object D: TFxData\n    Items = <>\n    Partner = Other.Target\n  end\nend\n");

  // A root that comes later: pending until it has been read.
  std::unique_ptr<TComponent> waiting(
      TextToComponent("object F2: TFxForm\n  object D: TFxData\n    Partner = Later.Target\n  end\nend\n"));
  auto* d = waiting->FindComponentOf<TFxData>("D");
  EXPECT_EQ(d->Partner(), nullptr);
  // csFixups stays on F2 while its reference to Later is still pending.
  EXPECT_TRUE(waiting->ComponentState().Contains(csFixups));
  auto* later = new TFxForm(nullptr);
  globals.push_back(later);
  // Reading Later into the existing object makes it findable and resolves F2's pending reference.
  TextToComponent("object Later: TFxForm\n  object Target: TFxWidget\n  end\nend\n", later);
  EXPECT_EQ(d->Partner(), later->FindComponent("Target"));
  EXPECT_FALSE(waiting->ComponentState().Contains(csFixups));
  // Removed from the finder before deletion, so the finder never returns a freed form.
  globals.pop_back();
  delete later;
  EXPECT_EQ(d->Partner(), nullptr);  // told by FreeNotification

  // A referrer freed before its root arrives leaves nothing behind.
  std::unique_ptr<TComponent> kept(
      TextToComponent("object F3: TFxForm\n  object D: TFxData\n    Partner = Never.Target\n  end\nend\n"));
  // F4 is deleted while its reference to Never is still pending. When Never appears only F3's
  // reference is resolved, and TearDown's count shows nothing of F4 was left.
  delete TextToComponent("object F4: TFxForm\n  object D: TFxData\n    Partner = Never.Target\n  end\nend\n");
  auto* never = new TFxForm(nullptr);
  globals.push_back(never);
  TextToComponent("object Never: TFxForm\n  object Target: TFxWidget\n  end\nend\n", never);
  EXPECT_EQ(kept->FindComponentOf<TFxData>("D")->Partner(), never->FindComponent("Target"));
  globals.pop_back();
  delete never;
}

TEST_F(Streaming, PastingComponentsFromAStreamOfSeveral) {
  TFxForm form(nullptr);
  form.SetName("Host");
  // Owned by the form but given no parent; it exists only so that a pasted name clashes with it.
  auto* existing = new TFxWidget(&form);
  existing->SetName("Existing");
  // Two components, each with its own signature, then the end of the list.
  TMemoryStream clip;
  {
    TFxForm source(nullptr);
    auto* a = new TFxWidget(&source);
    a->SetName("Pasted");
    a->SetCaption("A");
    // Pointing at the source root makes the writer store this reference as Owner.
    a->SetBuddy(&source);
    auto* b = new TFxWidget(&source);
    b->SetName("Existing");  // clashes on the target: renamed by OnSetName
    b->SetBuddy(a);
    TWriter w(clip);
    // With the root set, references are written relative to source: a's Buddy becomes Owner and
    // b's becomes the name Pasted.
    w.SetRoot(&source);
    // Each component gets its own signature, and a single list end closes the sequence;
    // ReadComponents reads this layout.
    for (TComponent* c : {static_cast<TComponent*>(a), static_cast<TComponent*>(b)}) {
      w.WriteSignature();
      w.WriteComponent(c);
    }
    w.WriteListEnd();
    // Flushed while source and the writer still exist; source is destroyed at the end of the
    // block.
    w.FlushBuffer();
  }
  clip.SetPosition(0);
  TReader reader(clip);
  // The name is passed by reference. A clash with a component already in the form appends 1, so
  // the second Existing becomes Existing1.
  reader.SetOnSetName(TSetNameEvent([&](TReader*, TComponent*, std::string& name) {
    if (form.FindComponent(name) != nullptr) name += "1";
  }));
  std::vector<std::string> pasted;
  // The form is both owner and parent of the pasted components. The callback sees each one in
  // stream order, after renaming.
  reader.ReadComponents(&form, &form, [&](TComponent* c) { pasted.push_back(c->Name()); });
  EXPECT_EQ(pasted, (std::vector<std::string>{"Pasted", "Existing1"}));
  auto* b = form.FindComponentOf<TFxWidget>("Existing1");
  // The name Pasted resolves to the component just pasted into the form.
  EXPECT_EQ(b->Buddy(), form.FindComponent("Pasted"));
  EXPECT_EQ(b->Parent(), &form);
  // Owner now means the target root, not the source form that has since been destroyed.
  EXPECT_EQ(form.FindComponentOf<TFxWidget>("Pasted")->Buddy(), &form);  // "Owner"
}

TEST_F(Streaming, ReaderEventsChooseClassesComponentsAndMethods) {
  const char* text =
      "object F: TFxForm\n  object A: TNoSuchWidget\n    OnClick = Missing\n  end\nend\n";
  TFxForm form(nullptr);
  std::string binary = ObjectTextToBinary(text);
  TMemoryStream in(binary);
  TReader reader(in);
  std::vector<std::string> seen;
  // The event runs with cls already looked up; here it is null for the unknown name, and the
  // handler substitutes TFxWidget.
  reader.SetOnFindComponentClass(TFindComponentClassEvent([&](TReader*, const std::string& name, const TClassInfo*& cls) {
    seen.push_back("class " + name);
    if (cls == nullptr) cls = &TFxWidget::StaticClass();
  }));
  TFxWidget* made = nullptr;
  // The handler creates the component with the form as owner; the reader then gives it the
  // stream's name A.
  reader.SetOnCreateComponent(TCreateComponentEvent([&](TReader*, const TClassInfo& cls, TComponent*& c) {
    seen.push_back(std::string("create ") + cls.Name);
    made = new TFxWidget(&form);
    c = made;
  }));
  // The handler binds OtherClick in place of the missing method, and error = false lets reading go
  // on.
  reader.SetOnFindMethod(TFindMethodEvent([&](TReader*, const std::string& name, TMethod& m, bool& error) {
    seen.push_back("method " + name);
    m = FindMethodEntry(TFxForm::StaticClass(), "OtherClick")->Bind(&form);
    error = false;
  }));
  reader.ReadRootComponent(&form);
  // The events run in this order: class lookup, creation, then methods while the properties are
  // read.
  EXPECT_EQ(seen, (std::vector<std::string>{"class TNoSuchWidget", "create TFxWidget", "method Missing"}));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "A");
  made->OnClick()(made);
  // 100 is a single OtherClick.
  EXPECT_EQ(form.Clicks, 100);
}

TEST_F(Streaming, OnErrorSkipsUnknownPropertiesMethodsAndComponents) {
  const char* text =
      "object F: TFxForm\n"
      "  object A: TFxWidget\n"
      "    Nonsense = (1 2 <item end>)\n"
      "    Caption = 'kept'\n"
      "    OnClick = NoSuchMethod\n"
      "    Shape = shpHexagon\n"
      "    Font.Bogus = 1\n"
      "    Count = 9\n"
      "  end\n"
      "  object B: TUnknownClass\n"
      "    Caption = 'skipped'\n"
      "    object C: TFxWidget\n"
      "    end\n"
      "  end\n"
      "  object D: TFxWidget\n"
      "    Buddy = Nobody\n"
      "  end\n"
      "end\n";
  TFxForm form(nullptr);
  std::string binary = ObjectTextToBinary(text);
  TMemoryStream in(binary);
  TReader reader(in);
  std::vector<std::string> errors;
  // Marking each error handled lets reading go on past it; the checks below show what was skipped.
  reader.SetOnError(TReaderError([&](TReader*, const std::string& message, bool& handled) {
    errors.push_back(message);
    handled = true;
  }));
  reader.ReadRootComponent(&form);
  // Only these six errors come. The whole value of Nonsense, with its nested list and collection
  // item, is skipped as one value. C, inside the unknown B, is dropped with B without an error of
  // its own.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Byte offset 27: Error reading A.Nonsense: Property Nonsense does not exist",
                        "Byte offset 68: Error reading A.OnClick: Method NoSuchMethod not found in TFxForm",
                        "Byte offset 82: Error reading A.Shape: Invalid property value shpHexagon for Shape",
                        "Byte offset 100: Error reading A.Font.Bogus: Property Bogus does not exist",
                        "Byte offset 123: Class TUnknownClass not found",
                        "Byte offset 184: Error reading D.Buddy: Component Nobody not found",
                    }));
  auto* a = form.FindComponentOf<TFxWidget>("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Caption(), "kept");
  // Count 9 comes after the Font.Bogus error, so reading resumed with the next property.
  EXPECT_EQ(a->Count(), 9);
  EXPECT_EQ(form.FindComponent("B"), nullptr);
  EXPECT_EQ(form.FindComponent("C"), nullptr);
  EXPECT_NE(form.FindComponent("D"), nullptr);
  // Every skipped value and component was still consumed up to the final byte.
  EXPECT_EQ(in.Position(), in.Size());
}

TEST_F(Streaming, BrokenStreamsRaiseReadErrorsThatSayWhere) {
  const std::string good = ObjectTextToBinary(
      "object F: TFxForm\n  object W: TFxWidget\n    Caption = 'abc'\n    Count = 5\n  end\nend\n");
  // Signature 0-3, prefixless header "TFxForm" 4-11, "F" 12-13, props end 14,
  // child "TFxWidget" 15-24, "W" 25-26, "Caption" 27-34, string 35-39,
  // "Count" 40-45, int 46-47, ends 48, 49, 50.
  ASSERT_EQ(good.size(), 51u);
  // Overwrites bytes starting at at with bytes of the same length, leaving the other bytes of good
  // as they are.
  auto patched = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    std::string name, input, message;
  };
  // In the length cases the four length bytes end at offset 40, leaving 51 - 40 = 11 bytes, the
  // figure in the message. The length 0xFFFFFFFF is reported unsigned, as 4294967295. A truncated
  // name is reported at offset 5, where the header's text begins after its length byte.
  const Case cases[] = {
      {"empty", "", "Byte offset 0: Unexpected end of stream"},
      {"signature", "TPF1" + good.substr(4), "Byte offset 0: Invalid stream format"},
      {"truncated in a name", good.substr(0, 9), "Byte offset 5: Unexpected end of stream"},
      {"truncated in a string", good.substr(0, 37),
       "Byte offset 37: Error reading W.Caption: Unexpected end of stream"},
      {"truncated before the end", good.substr(0, 49), "Byte offset 49: Unexpected end of stream"},
      {"string longer than the stream", patched(35, Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F})),
       "Byte offset 36: Error reading W.Caption: String length 2147483647 exceeds the 11 bytes left in the stream"},
      {"negative length", patched(35, Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF})),
       "Byte offset 36: Error reading W.Caption: String length 4294967295 exceeds the 11 bytes left in the stream"},
      {"unknown tag", patched(46, Bytes({99})), "Byte offset 46: Error reading W.Count: Invalid property value"},
      {"wrong type", patched(35, Bytes({2, 1})) + "", "Byte offset 35: Error reading W.Caption: Invalid property value"},
      {"bad prefix", patched(15, Bytes({0xF8})), "Byte offset 15: Invalid component prefix $F8"},
      {"unknown class", patched(16, "TFxWidgeX"), "EClassNotFound: Byte offset 15: Class TFxWidgeX not found"},
      {"duplicate name", ObjectTextToBinary("object F: TFxForm\n  object W: TFxWidget\n  end\n"
                                            "  object W: TFxWidget\n  end\nend\n"),
       "EComponentError: Byte offset 29: A component named W already exists"},
      {"unknown property", patched(28, "Captiox"),
       "Byte offset 27: Error reading W.Captiox: Property Captiox does not exist"},
      {"out of range", ObjectTextToBinary("object F: TFxForm\n  object W: TFxWidget\n    Small = 70000\n  end\nend\n"),
       "Byte offset 27: Error reading W.Small: Value 70000 is out of range for property Small"},
  };
  // Each input is read twice: into an existing root and into a root the reader creates. Both must
  // give the same message. The delete runs only if reading succeeds, so TearDown checks that a
  // failed read frees its own root.
  for (const Case& c : cases) {
    TFxForm form(nullptr);
    TMemoryStream in(c.input);
    EXPECT_EQ(ReadError([&] { ReadComponentFromStream(in, &form); }), c.message) << c.name;
    TMemoryStream again(c.input);
    EXPECT_EQ(ReadError([&] { delete ReadComponentFromStream(again, nullptr); }), c.message) << c.name << " (new root)";
  }
}

TEST_F(Streaming, NestingHasALimit) {
  // The text converter applies the same depth limit to 200 nested parentheses.
  std::string deepList = "object F: TFxForm\n  object W: TFxWidget\n    Caption = " + std::string(200, '(') +
                         std::string(200, ')') + "\n  end\nend\n";
  EXPECT_NE(ReadError([&] { ObjectTextToBinary(deepList); }).find("Nesting deeper than 128 levels"), std::string::npos);

  // Hand-made binary: components nested 300 deep, and a list nested 300 deep.
  std::string components = "TPF0";
  // Each level is 12 bytes: a class header, an empty name and an empty property list. Nothing
  // closes a level, so each entry nests one deeper. 1552 = 4 + 129 × 12 is the start of the 130th
  // header.
  for (int i = 0; i < 300; ++i) components += Bytes({9}) + "TFxWidget" + Bytes({0, 0});
  // The trailing zeros supply end markers, so the error comes from depth and not from running out
  // of data.
  components += std::string(600, '\0');
  TMemoryStream in(components);
  EXPECT_EQ(ReadError([&] { delete ReadComponentFromStream(in, nullptr); }),
            "Byte offset 1552: Nesting deeper than 128 levels");
  // An unknown property whose value is skipped on OnError's word.
  std::string lists = "TPF0" + Bytes({7}) + "TFxForm" + Bytes({1}) + "F" + Bytes({1}) + "X" +
                      std::string(300, '\x01') + std::string(400, '\0');
  TMemoryStream in2(lists);
  TReader reader(in2);
  reader.SetOnError(TReaderError([](TReader*, const std::string&, bool& handled) { handled = true; }));
  // Even with every error handled, the depth limit is raised, because skipping the unknown X still
  // has to walk its value.
  EXPECT_EQ(ReadError([&] { delete reader.ReadRootComponent(nullptr); }),
            "Byte offset 144: Error reading F.X: Nesting deeper than 128 levels");
}

TEST_F(Streaming, OnlyComponentClassesMakeRoots) {
  std::string binary = ObjectTextToBinary("object F: TFxFont\nend\n");
  TMemoryStream in(binary);
  // Offset 4 is the root's class header, right after the signature; a class that is not a
  // component is reported as not found.
  EXPECT_EQ(ReadError([&] { delete ReadComponentFromStream(in, nullptr); }), "EClassNotFound: Byte offset 4: Class TFxFont not found");
}

TEST_F(Streaming, ComponentThatFailsToReadIsFreedAndTheErrorPropagates) {
  int live = LiveComponents();
  const char* text =
      "object F: TFxForm\n"
      "  object Good: TFxWidget\n"
      "  end\n"
      "  object Bad: TFxWidget\n"
      "    Buddy = Good\n"
      "    Count = 'x'\n"
      "  end\n"
      "end\n";
  TFxForm form(nullptr);
  // Text input reports errors by line and column instead of by byte offset.
  EXPECT_EQ(ReadError([&] { TextToComponent(text, &form); }),
            "Line 6, column 13: Error reading Bad.Count: Invalid property value");
  EXPECT_NE(form.FindComponent("Good"), nullptr);
  EXPECT_EQ(form.FindComponent("Bad"), nullptr);
  // Bad is freed after failing, even though it already held a reference to Good; the form and Good
  // remain.
  EXPECT_EQ(LiveComponents(), live + 2);  // the form and Good
  // A root the reader created is freed as well.
  EXPECT_EQ(ReadError([&] { delete TextToComponent(text); }),
            "Line 6, column 13: Error reading Bad.Count: Invalid property value");
  EXPECT_EQ(LiveComponents(), live + 2);
}
