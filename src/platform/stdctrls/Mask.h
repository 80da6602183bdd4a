// Masked edits: TCustomMaskEdit / TMaskEdit and the edit-mask routines.
//
// An edit mask has up to three fields separated by ';': the mask, whether
// the literal characters are part of Text ('0' no, '1' yes; default yes),
// and the character shown for a position not filled yet (default '_').
// Mask characters: 'L' a letter, 'l' an optional letter, 'A' a letter or
// digit, 'a' an optional one, 'C' any character, 'c' an optional one, '0' a
// digit, '9' an optional digit, '#' an optional digit or sign, '>' upper
// case from here, '<' lower case from here, '<>' no conversion, '!' optional
// characters are blanks on the left (a text given to the edit fills the
// mask from its right end), '\' takes the next character as a
// literal, ':' and '/' are the time and date separators, '_' a blank
// literal; every other character is a literal.
//
// The edit window holds EditText (literals and blanks included); Text leaves
// the literals out unless the mask keeps them. Typing fills the position at
// the caret (literals are skipped), Backspace and Delete blank positions,
// Escape restores the text the edit had when it got the focus, and leaving
// the edit validates it (EDBEditError when a required position is empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/stdctrls/StdEdit.h"

namespace plat {

KIV_DECLARE_EXCEPTION(EDBEditError, Exception);

constexpr char DefaultBlank = '_';

// The second field of a mask: whether Text keeps the literals.
bool MaskGetMaskSave(const std::string& editMask);
// The third field: the blank character.
char MaskGetMaskBlank(const std::string& editMask);
// `value` (as Text gives it for this mask) laid out as the edit text.
std::string FormatMaskText(const std::string& editMask, const std::string& value);

class TCustomMaskEdit : public TCustomEdit {
  KIV_CLASS(TCustomMaskEdit, TCustomEdit)
public:
  explicit TCustomMaskEdit(TComponent* owner);

  const std::string& EditMask() const { return fEditMask; }
  void SetEditMask(const std::string& value);
  // The text with the literals and blanks of the mask.
  std::string EditText() const;
  void SetEditText(const std::string& value);
  bool IsMasked() const { return !fMask.empty(); }
  // Raises EDBEditError (after taking the focus back) when a required
  // position of a modified edit is empty or holds a wrong character.
  virtual void ValidateEdit();
  int32_t GetTextLen() const { return static_cast<int32_t>(Text().size()); }

protected:
  // Whether the person may change the text now (data-aware edits ask their field).
  virtual bool EditCanModify();
  // Puts back the text the edit had when it got the focus.
  virtual void Reset();
  virtual void ValidateError();
  // Moves a caret that sits on a literal to the next position to fill.
  void CheckCursor();
  std::string GetText() const override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void DefaultHandler(TMessage& message) override;
  void CMEnter(TMessage& message);
  void CMExit(TMessage& message);
  void WMCut(TMessage& message);
  void WMPaste(TMessage& message);

private:
  struct TMaskPos {
    bool Literal = true;
    char Char = ' ';  // the literal, or the mask character
    int Case = 0;     // 1 upper, 2 lower
    bool Optional = false;
  };
  void Parse();
  bool Accepts(size_t pos, char32_t& ch) const;
  size_t NextInput(size_t pos) const;
  size_t PrevInput(size_t pos) const;
  void ApplyEdit(const std::string& text, size_t caret);
  void BlankRange(std::string& text, size_t from, size_t to) const;
  bool Valid(const std::string& text, size_t& badPos) const;
  void InputChar(char32_t ch);

  std::string fEditMask;
  std::vector<TMaskPos> fMask;
  char fBlank = DefaultBlank;
  bool fSave = true;
  bool fReverse = false;  // '!': text is laid out from the right, blanks lead
  bool fSettingEditText = false;
  bool fReEnter = false;  // the focus comes back after a failed validation
  std::string fOldValue;
};

class TMaskEdit : public TCustomMaskEdit {
  KIV_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

}  // namespace plat
