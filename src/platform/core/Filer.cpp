// Temporary placeholder: the form reader and writer are being written.
#include "platform/core/Filer.h"
#include "platform/core/Exceptions.h"

namespace plat {
KIV_IMPLEMENT_CLASS(TFiler)
KIV_IMPLEMENT_CLASS(TReader)
KIV_IMPLEMENT_CLASS(TWriter)
TFiler::TFiler(TStream& stream) : fStream(stream) {}
struct TReader::Impl {};
struct TWriter::Impl {};
TReader::TReader(TStream& stream) : TFiler(stream) {}
TReader::~TReader() = default;
TWriter::TWriter(TStream& stream) : TFiler(stream) {}
TWriter::~TWriter() = default;
[[noreturn]] static void NotYet() { throw EInvalidOperation("form streaming is not available yet"); }
void TReader::ReadData(TComponent*) { NotYet(); }
void TWriter::WriteData(TComponent*) { NotYet(); }
int32_t TReader::ReadInteger() { NotYet(); }
void TWriter::WriteInteger(int64_t) { NotYet(); }
void TReader::DefineProperty(const std::string&, const TReaderProc&, const TWriterProc&, bool) { NotYet(); }
void TReader::DefineBinaryProperty(const std::string&, const TStreamProc&, const TStreamProc&, bool) { NotYet(); }
void TWriter::DefineProperty(const std::string&, const TReaderProc&, const TWriterProc&, bool) { NotYet(); }
void TWriter::DefineBinaryProperty(const std::string&, const TStreamProc&, const TStreamProc&, bool) { NotYet(); }
bool TReader::Error(const std::string&) { NotYet(); }
TMethod TReader::FindMethod(TComponent*, const std::string&) { NotYet(); }
void TReader::SetName(TComponent*, std::string&) { NotYet(); }
void TReader::ReferenceName(std::string&) { NotYet(); }
}  // namespace plat
