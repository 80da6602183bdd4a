// TReader: reads the binary component stream into objects (values,
// properties, sub-objects, collections, components, reference fix-ups and
// the Loaded pass), checking every length and tag against the stream so that
// malformed input ends in an EReadError that says where. This file holds the
// buffer, positions, errors and values; properties and components are in
// ReaderComponents.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/core/Collection.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FilerPrivate.h"
#include "platform/core/ReaderPrivate.h"
#include "platform/core/SysUtils.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TReader)

using namespace reader;

// BufferBase starts at the stream's current position, so Position() reports absolute stream
// offsets rather than offsets from where reading began.
TReader::TReader(TStream& stream) : TFiler(stream), fImpl(std::make_unique<Impl>()) {
  fImpl->BufferBase = stream.Position();
}

TReader::~TReader() {
  // Leave the stream just after what was read, not after what was buffered.
  try {
    // Buffering reads ahead of what was consumed, so the stream is moved back. A destructor must
    // not throw, so a failing Seek is ignored.
    fStream.Seek(Position(), soBeginning);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Positions and errors.

int64_t TReader::Position() const { return fImpl->BufferBase + static_cast<int64_t>(fImpl->BufferPos); }

std::string TReader::DescribePosition(int64_t offset) const { return "Byte offset " + std::to_string(offset); }

void TReader::RaiseReadError(const std::string& message) { RaiseReadErrorAt(Position(), message); }

void TReader::RaiseReadErrorAt(int64_t offset, const std::string& message) {
  throw detail::TLocatedReadError(DescribePosition(offset), message);
}

// ValueStart is the offset of the tag byte last consumed by ReadValue, so the error points at the
// start of the bad value rather than at its middle.
void TReader::PropValueError() { RaiseReadErrorAt(fImpl->ValueStart, "Invalid property value"); }

bool TReader::Error(const std::string& message) {
  // Reports whether the OnError handler marked the error handled; with no handler set the result
  // is false.
  bool handled = false;
  if (fOnError) fOnError(this, message, handled);
  return handled;
}

// ---------------------------------------------------------------------------
// Bytes.

bool TReader::FillBuffer() {
  Impl& m = *fImpl;
  // Returns at once while unread bytes remain. Otherwise it advances BufferBase past the used
  // buffer to keep Position() continuous: base 100 with 4096 bytes buffered becomes base 4196, pos
  // 0.
  if (m.BufferPos < m.BufferEnd) return true;
  m.BufferBase += static_cast<int64_t>(m.BufferEnd);
  m.BufferPos = m.BufferEnd = 0;
  int64_t n = fStream.Read(m.Buffer.data(), static_cast<int64_t>(m.Buffer.size()));
  // A read of zero or fewer bytes means end of stream, and the buffer is left empty.
  if (n <= 0) return false;
  m.BufferEnd = static_cast<size_t>(n);
  return true;
}

void TReader::SeekTo(int64_t offset) {
  Impl& m = *fImpl;
  // A target inside the current buffer, its end included, only moves BufferPos. Anything else
  // seeks the stream and empties the buffer, so the next FillBuffer reads from `offset`.
  if (offset >= m.BufferBase && offset <= m.BufferBase + static_cast<int64_t>(m.BufferEnd)) {
    m.BufferPos = static_cast<size_t>(offset - m.BufferBase);
    return;
  }
  fStream.Seek(offset, soBeginning);
  m.BufferBase = offset;
  m.BufferPos = m.BufferEnd = 0;
}

int64_t TReader::Remaining() const {
  const Impl& m = *fImpl;
  int64_t streamed = fStream.Size() - (m.BufferBase + static_cast<int64_t>(m.BufferEnd));
  // Counts the bytes not yet buffered plus the unread buffered ones. For example, size 1000, base
  // 0, end 512 and pos 100 give 488 + 412 = 900.
  return std::max<int64_t>(0, streamed) + static_cast<int64_t>(m.BufferEnd - m.BufferPos);
}

void TReader::ReadBytes(void* buffer, int64_t count) {
  if (count <= 0) return;
  int64_t start = Position();
  auto* out = static_cast<uint8_t*>(buffer);
  Impl& m = *fImpl;
  while (count > 0) {
    // Copies across as many refills as needed. Running out reports the offset where this whole
    // read began.
    if (!FillBuffer()) RaiseReadErrorAt(start, "Unexpected end of stream");
    size_t n = std::min(static_cast<size_t>(count), m.BufferEnd - m.BufferPos);
    std::memcpy(out, m.Buffer.data() + m.BufferPos, n);
    m.BufferPos += n;
    out += n;
    count -= static_cast<int64_t>(n);
  }
}

uint8_t TReader::ReadByteValue() {
  if (!FillBuffer()) RaiseReadError("Unexpected end of stream");
  return fImpl->Buffer[fImpl->BufferPos++];
}

void TReader::SkipBytes(int64_t count) {
  if (count <= 0) return;
  // Checking Remaining first makes an overlong skip raise before any seek. A short skip just moves
  // within the buffer.
  if (count > Remaining()) RaiseReadError("Unexpected end of stream");
  Impl& m = *fImpl;
  size_t available = m.BufferEnd - m.BufferPos;
  if (static_cast<size_t>(count) <= available) {
    m.BufferPos += static_cast<size_t>(count);
    return;
  }
  SeekTo(Position() + count);
}

uint32_t TReader::ReadLength(const char* what, int64_t unitSize) {
  int64_t at = Position();
  uint8_t b[4];
  ReadBytes(b, 4);
  uint32_t n = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  int64_t left = Remaining();
  // The little-endian count is rejected when it passes INT32_MAX or when count times unitSize
  // exceeds the bytes left, so a corrupt length fails before any resize allocates for it. For
  // example, a wide string with n = 10 needs 20 bytes.
  if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || static_cast<int64_t>(n) * unitSize > left)
    RaiseReadErrorAt(at, std::string(what) + " length " + std::to_string(n) + " exceeds the " + std::to_string(left) +
                             " bytes left in the stream");
  return n;
}

// ---------------------------------------------------------------------------
// Values.

TValueType TReader::NextValue() {
  if (!FillBuffer()) RaiseReadError("Unexpected end of stream");
  // Peeks at the tag without consuming it.
  return static_cast<TValueType>(fImpl->Buffer[fImpl->BufferPos]);
}

TValueType TReader::ReadValue() {
  // Records where this value starts, for PropValueError.
  fImpl->ValueStart = Position();
  return static_cast<TValueType>(ReadByteValue());
}

void TReader::CheckValue(TValueType expected) {
  if (ReadValue() != expected) PropValueError();
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue: return true;
    case vaFalse: return false;
    default: PropValueError();
  }
}

char TReader::ReadChar() {
  std::string s = ReadString();
  if (s.size() != 1) PropValueError();
  // Accepts any string form, but only one of exactly one byte.
  return s[0];
}

int32_t TReader::ReadInteger() {
  switch (ReadValue()) {
    case vaInt8: {
      uint8_t b = ReadByteValue();
      // Values are little-endian and sign-extended, so an Int8 byte 0xFF reads as -1.
      return static_cast<int8_t>(b);
    }
    case vaInt16: {
      uint8_t b[2];
      ReadBytes(b, 2);
      return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    }
    case vaInt32: {
      uint8_t b[4];
      ReadBytes(b, 4);
      return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                                  (uint32_t{b[3]} << 24));
    }
    case vaInt64: {
      int64_t at = fImpl->ValueStart;
      uint8_t b[8];
      ReadBytes(b, 8);
      uint64_t u = 0;
      for (int i = 0; i < 8; ++i) u |= uint64_t{b[i]} << (8 * i);
      auto v = static_cast<int64_t>(u);
      // An Int64 tag is accepted only when its value fits in 32 bits; otherwise the error names
      // the tag's offset.
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        RaiseReadErrorAt(at, "Integer value " + std::to_string(v) + " out of range");
      return static_cast<int32_t>(v);
    }
    default: PropValueError();
  }
}

int64_t TReader::ReadInt64() {
  // Smaller integer tags are left to ReadInteger, which consumes the tag itself.
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  uint8_t b[8];
  ReadBytes(b, 8);
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t{b[i]} << (8 * i);
  return static_cast<int64_t>(u);
}

double TReader::ReadFloat() {
  // Peeks so that ReadSingle, ReadDate and ReadCurrency consume their own tags. ReadFloat calls
  // them only on their own tag, so their fallbacks to ReadFloat cannot loop.
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      uint8_t b[10];
      ReadBytes(b, 10);
      return ExtendedToDouble(b);
    }
    case vaSingle: return ReadSingle();
    case vaDate: return ReadDate();
    // Currency is fixed-point in ten-thousandths, so 12345 reads as 1.2345.
    case vaCurrency: return static_cast<double>(ReadCurrency()) / 10000.0;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return static_cast<double>(ReadInt64());
    // The tag is consumed first so that PropValueError points at it.
    default: ReadValue(); PropValueError();
  }
}

float TReader::ReadSingle() {
  if (NextValue() != vaSingle) return static_cast<float>(ReadFloat());
  ReadValue();
  uint8_t b[4];
  ReadBytes(b, 4);
  float f;
  std::memcpy(&f, b, 4);
  return f;
}

double TReader::ReadDate() {
  if (NextValue() != vaDate) return ReadFloat();
  ReadValue();
  uint8_t b[8];
  ReadBytes(b, 8);
  double d;
  std::memcpy(&d, b, 8);
  return d;
}

int64_t TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    uint8_t b[8];
    ReadBytes(b, 8);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t{b[i]} << (8 * i);
    return static_cast<int64_t>(u);
  }
  int64_t at = Position();
  TValueType next = NextValue();
  if (next == vaInt8 || next == vaInt16 || next == vaInt32 || next == vaInt64) {
    int64_t units = ReadInt64();
    // Integer tags are whole currency units, scaled by 10000 after an overflow check; for example,
    // 5 becomes 50000.
    if (units > std::numeric_limits<int64_t>::max() / 10000 || units < std::numeric_limits<int64_t>::min() / 10000)
      RaiseReadErrorAt(at, "Currency value out of range");
    return units * 10000;
  }
  double scaled = ReadFloat() * 10000.0;
  // The negated comparison also rejects NaN. The value is then rounded to the nearest unit.
  if (!(std::fabs(scaled) < 9.2e18)) RaiseReadErrorAt(at, "Currency value out of range");
  return static_cast<int64_t>(std::nearbyint(scaled));
}

std::string TReader::ReadString() {
  std::string s;
  switch (ReadValue()) {
    case vaString: {
      // A short string has a one-byte length, so it holds 0 to 255 bytes.
      uint8_t n = ReadByteValue();
      s.resize(n);
      ReadBytes(s.data(), n);
      return s;
    }
    case vaLString:
    case vaUTF8String: {
      uint32_t n = ReadLength("String", 1);
      s.resize(n);
      ReadBytes(s.data(), n);
      return s;
    }
    case vaWString: {
      // The count is in UTF-16 units, doubled to bytes, and the result is converted to UTF-8.
      uint32_t n = ReadLength("Wide string", 2);
      s.resize(size_t{n} * 2);
      ReadBytes(s.data(), static_cast<int64_t>(s.size()));
      return Utf16ToUtf8(s);
    }
    default: PropValueError();
  }
}

std::string TReader::ReadIdent() {
  // The Boolean, nil and Null tags carry no text and map to fixed identifiers.
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: PropValueError();
  }
}

std::string TReader::ReadBinary() {
  CheckValue(vaBinary);
  uint32_t n = ReadLength("Binary data", 1);
  std::string s(n, '\0');
  ReadBytes(s.data(), n);
  return s;
}

std::string TReader::ReadStr() {
  // Reads an untagged name: a length byte followed by that many bytes.
  uint8_t n = ReadByteValue();
  std::string s(n, '\0');
  ReadBytes(s.data(), n);
  return s;
}

void TReader::ReadSignature() {
  int64_t at = Position();
  char signature[4];
  ReadBytes(signature, 4);
  if (std::memcmp(signature, "TPF0", 4) != 0) RaiseReadErrorAt(at, "Invalid stream format");
}

void TReader::ReadPrefix(TFilerFlags& flags, int32_t& childPosition) {
  flags = TFilerFlags();
  uint8_t b = static_cast<uint8_t>(NextValue());
  // Only a next byte whose high nibble is 0xF is a prefix; otherwise nothing is consumed and the
  // flags stay empty.
  if ((b & 0xF0) != 0xF0) return;
  int64_t at = Position();
  ReadByteValue();
  // Bit 0x08 is not a valid flag, so a byte such as 0xF8 is rejected at its own offset.
  if (b & 0x08) {
    char text[8];
    std::snprintf(text, sizeof text, "$%02X", b);
    RaiseReadErrorAt(at, std::string("Invalid component prefix ") + text);
  }
  flags = TFilerFlags::FromMask(b & 0x07);
  if (flags.Contains(ffChildPos)) childPosition = ReadInteger();
}

void TReader::SkipSetBody() {
  // Set elements are names, ended by an empty name.
  while (!ReadStr().empty()) {
  }
}

void TReader::SkipCollection() {
  while (!EndOfList()) {
    // Each item has an optional integer index, then a property list closed by vaNull; a final
    // vaNull ends the collection.
    TValueType next = NextValue();
    if (next == vaInt8 || next == vaInt16 || next == vaInt32) SkipValue();
    CheckValue(vaList);
    while (!EndOfList()) SkipProperty();
    ReadListEnd();
  }
  ReadListEnd();
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

void TReader::SkipValue() {
  NestGuard nest(fImpl->Depth);
  // Each nested list, collection or component takes one level, and reading stops with kTooDeep
  // once the guard's limit is passed.
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  int64_t at = Position();
  TValueType tag = ReadValue();
  switch (tag) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32:
    case vaSingle: SkipBytes(4); return;
    case vaExtended: SkipBytes(10); return;
    case vaCurrency:
    case vaDate:
    case vaInt64: SkipBytes(8); return;
    case vaString:
    case vaIdent: SkipBytes(ReadByteValue()); return;
    case vaBinary:
    case vaLString:
    case vaUTF8String: SkipBytes(ReadLength(tag == vaBinary ? "Binary data" : "String", 1)); return;
    case vaWString: SkipBytes(int64_t{ReadLength("Wide string", 2)} * 2); return;
    case vaSet: SkipSetBody(); return;
    case vaCollection: SkipCollection(); return;
  }
  // A tag that matches no case is reported at the offset of its own byte.
  RaiseReadErrorAt(at, "Unknown value tag " + std::to_string(static_cast<int>(tag)));
}

void TReader::CopyValue(TWriter& writer) {
  int64_t start = Position();
  // Skips once to find where the value ends, then goes back and hands the raw bytes to the writer,
  // so the value is copied byte for byte without being decoded.
  SkipValue();
  int64_t end = Position();
  SeekTo(start);
  std::string bytes(static_cast<size_t>(end - start), '\0');
  ReadBytes(bytes.data(), end - start);
  writer.Write(bytes.data(), bytes.size());
}

void TReader::SkipComponent(bool skipHeader) {
  NestGuard nest(fImpl->Depth);
  if (nest.TooDeep()) RaiseReadError(kTooDeep);
  // The header is the optional prefix, then two names. The body is a property list and then a list
  // of child components, each skipped recursively with its own header.
  if (skipHeader) {
    TFilerFlags flags;
    int32_t position = 0;
    ReadPrefix(flags, position);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

}  // namespace plat
