// The text form format: the readable form of the binary component stream,
// and conversion between the two.
//
// Design note
// -----------
// A text form holds one component:
//
//   object Form1: TForm1
//     Caption = 'Customers'
//     Font.Name = 'Arial'                  sub-object properties, dotted
//     Options = [opSort, opTrack]          sets
//     Color = clWindow                     identifiers (enum values, colour names)
//     Ratio = 0.75                         floats (1.5s single, 45000.5d date,
//     Hint =                               15000c currency in units of 1/10000)
//       'a long string is split over lines ' +
//       'with + and character codes'#13#10
//     Picture.Data = {0A0B0C...}           binary data in hex
//     Lines.Strings = ('one' 'two')        lists
//     Columns = <                          collections
//       item
//         Width = 64
//       end>
//     object Button1: TButton [2]          child components; [n] = child position
//     end
//   end
//
// "inherited" and "inline" open components of inherited forms and frames.
// Strings are UTF-8 in single quotes ('' for a quote); #n is the character
// U+n for every n, read into UTF-8 (#228 is "ä"); #$hh takes hex. Bytes
// inside quotes are taken as they stand, so strings of old code-page files
// (bytes that are not UTF-8) read without loss; the writer keeps such bytes
// inside quotes and writes control characters as #n of their code. Floats
// that are not finite are written INF, -INF and NAN (with the s or d suffix
// of their type). Keywords compare case-insensitively.
//
// ObjectBinaryToText writes 2-space indentation, one property per line,
// strings in pieces of at most 64 bytes joined by " +", binary data in lines
// of 32 bytes, LF line ends; ObjectTextToBinary accepts any layout and LF,
// CR LF or CR. Converting a stream the writer produced to text and back gives
// the same bytes; other streams come back in the writer's canonical encoding.
//
// Errors in text raise EParserError (an EReadError) whose message starts with
// "Line 12, column 5: "; errors in binary input name the byte offset.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"

namespace plat {

KIV_DECLARE_EXCEPTION(EParserError, EReadError);

KIV_ENUM(TStreamOriginalFormat, sofUnknown, sofBinary, sofText)

// Binary ("TPF0"), text (starting with object, inherited or inline) or
// neither; the stream's position is left where it was.
TStreamOriginalFormat TestStreamFormat(TStream& stream);

// Converts one component from the input's position to the output's position.
void ObjectBinaryToText(TStream& input, TStream& output);
void ObjectTextToBinary(TStream& input, TStream& output);
std::string ObjectBinaryToText(std::string_view binary);
std::string ObjectTextToBinary(std::string_view text);

// A component tree as text form, written as a root.
std::string ComponentToText(TComponent* component);
// Reads a text form into `instance`, or into a new component of the form's
// class (owned by `owner`) when nullptr. Errors name the line and column.
TComponent* TextToComponent(std::string_view text, TComponent* instance = nullptr, TComponent* owner = nullptr);

}  // namespace plat
