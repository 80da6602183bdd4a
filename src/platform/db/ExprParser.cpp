// The filter expression parser: tokens, the recursive-descent grammar and
// the type rules (see ExprParser.h). Evaluation is in ExprParserEval.cpp,
// the SQL translation in ExprParserSql.cpp.
//
// Grammar, loosest first:
//   or      := and { OR and }
//   and     := not { AND not }
//   not     := NOT not | compare
//   compare := sum [ (= | <> | < | > | <= | >=) sum | IS [NOT] NULL ]
//   sum     := product { (+ | -) product }
//   product := unary { (* | /) unary }
//   unary   := (- | +) unary | primary
//   primary := number | 'string' | NULL | TRUE | FALSE | field | [field] | ( or )
#include "platform/db/ExprParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/db/ExprParserPrivate.h"

namespace plat {

namespace {

// Deep enough for any expression a person writes; keeps hostile input from
// exhausting the stack (parsing nests by kMaxDepth, the tree by kMaxHeight).
constexpr int kMaxDepth = 200;
// The tree height is checked in MakeNode, because AND, OR, + and * chains are built in loops and
// add height without adding parse depth.
constexpr int kMaxHeight = 1000;

enum TTokenKind : uint8_t { tkEnd, tkName, tkBracketName, tkString, tkNumber, tkSymbol };

// One token; the tokenizer always ends the list with a tkEnd token whose Pos is one past the text,
// so errors at the end point just past the last character.
struct TToken {
  TTokenKind Kind = tkEnd;
  std::string Text;  // names and strings without their quotes; symbols as written
  size_t Pos = 1;    // 1-based
};

[[noreturn]] void Fail(const std::string& message) { DatabaseError(message); }

std::string At(size_t pos) { return " at " + std::to_string(pos); }

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '.' || c >= 0x80; }

// Splits the text into tokens and raises on the first bad one, with its 1-based position.
std::vector<TToken> Tokenize(const std::string& text) {
  std::vector<TToken> out;
  size_t i = 0, n = text.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    TToken t;
    t.Pos = i + 1;
    // Inside quotes a doubled quote stands for one, so 'O''Brien' yields O'Brien.
    if (c == '\'') {
      t.Kind = tkString;
      ++i;
      for (;;) {
        if (i >= n) Fail("Unterminated string" + At(t.Pos));
        if (text[i] == '\'') {
          if (i + 1 < n && text[i + 1] == '\'') {
            t.Text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.Text += text[i++];
      }
    } else if (c == '[') {
      t.Kind = tkBracketName;
      // A bracketed name runs to the first ']' and may hold blanks, as in [Last Name]; a name that
      // is empty or all blanks fails here, and the surrounding blanks are trimmed later.
      size_t close = text.find(']', i + 1);
      if (close == std::string::npos) Fail("Unterminated field name" + At(t.Pos));
      t.Text = text.substr(i + 1, close - i - 1);
      if (TrimAsciiSpace(t.Text).empty()) Fail("Field name expected" + At(t.Pos));
      i = close + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      t.Kind = tkNumber;
      size_t s = i;
      while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      if (i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      }
      // An exponent is taken only when digits follow the optional sign; "1e" stops before the 'e',
      // which the check below then rejects.
      if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < n && std::isdigit(static_cast<unsigned char>(text[e]))) {
          i = e;
          while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
      }
      // A number running into a name character fails, quoting the bad character too: "12abc"
      // reports '12a', and "1.2.3" reports '1.2.'.
      if (i < n && IsNameChar(static_cast<unsigned char>(text[i])))
        Fail("Invalid number '" + text.substr(s, i - s + 1) + "'" + At(t.Pos));
      t.Text = text.substr(s, i - s);
    } else if (IsNameStart(c)) {
      t.Kind = tkName;
      size_t s = i;
      while (i < n && IsNameChar(static_cast<unsigned char>(text[i]))) ++i;
      t.Text = text.substr(s, i - s);
    } else {
      t.Kind = tkSymbol;
      std::string two = text.substr(i, 2);
      // Two-character operators are tried first, so "<=" is not read as '<' then '='.
      if (two == "<>" || two == "<=" || two == ">=") {
        t.Text = two;
        i += 2;
      } else if (std::string("=<>()+-*/").find(static_cast<char>(c)) != std::string::npos) {
        t.Text = std::string(1, static_cast<char>(c));
        ++i;
      } else {
        // Non-printable bytes are shown in hex so the message stays readable.
        std::string shown = c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + IntToHex(c, 2);
        Fail("Invalid character '" + shown + "'" + At(t.Pos));
      }
    }
    out.push_back(std::move(t));
  }
  TToken end;
  end.Pos = n + 1;
  out.push_back(end);
  return out;
}

using TNodePtr = std::unique_ptr<TExprNode>;

const char* TypeName(TExprType t) {
  switch (t) {
    case etBool: return "Boolean";
    case etNumber: return "number";
    case etText: return "string";
    default: return "date";
  }
}

// A NULL literal is a constant of Boolean type whose value is null; no other node has a null
// constant value.
bool IsNullLiteral(const TExprNode& n) { return n.Op == eoConst && n.Value.IsNull(); }

// How a node is shown in a type error: the field's name or the constant.
std::string Describe(const TExprNode& n) {
  if (n.Op == eoField) return "field '" + n.FieldName + "' (" + TypeName(n.Type) + ")";
  if (n.Op == eoConst) {
    switch (n.Value.Kind) {
      case dvText: return "'" + n.Value.Bytes + "' (string)";
      case dvInteger: return n.Type == etBool ? (n.Value.Int ? "TRUE" : "FALSE") : std::to_string(n.Value.Int);
      default: return FloatToStr(n.Value.Float);
    }
  }
  return std::string("a ") + TypeName(n.Type) + " expression";
}

// yyyy-mm-dd, optionally followed by hh:nn[:ss[.zzz]] after a blank or T;
// or hh:nn[:ss[.zzz]] alone. Independent of the locale.
bool ParseIsoDateTime(const std::string& s, bool timeOnly, double& value) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  size_t used = 0;
  const char* p = s.c_str();
  if (!timeOnly) {
    if (std::sscanf(p, "%4d-%2d-%2d%zn", &y, &mo, &d, &used) != 3) return false;
    if (!TryEncodeDate(y, mo, d, value)) return false;
    p += used;
    if (*p == 0) return true;
    if (*p != ' ' && *p != 'T') return false;
    ++p;
  } else {
    value = 0;
  }
  used = 0;
  if (std::sscanf(p, "%2d:%2d%zn", &h, &mi, &used) != 2) return false;
  p += used;
  if (*p == ':') {
    used = 0;
    if (std::sscanf(p + 1, "%2d%zn", &sec, &used) != 1) return false;
    p += 1 + used;
    if (*p == '.') {
      used = 0;
      if (std::sscanf(p + 1, "%3d%zn", &ms, &used) != 1) return false;
      p += 1 + used;
    }
  }
  // The range checks are needed because %2d accepts values such as 99 for the hour.
  if (*p != 0 || h > 23 || mi > 59 || sec > 59) return false;
  double t = 0;
  if (!TryEncodeTime(h, mi, sec, ms, t)) return false;
  // Date values before day zero are negative; subtracting the time keeps the fraction as the time
  // of day, as TDateTime expects.
  value = value < 0 ? value - t : value + t;
  return true;
}

// Time fields try the locale's format before the ISO one; date and date-time fields try ISO first,
// then the locale's date and date-time formats.
bool TextToDate(const std::string& text, TFieldType type, double& value) {
  std::string s(TrimAsciiSpace(text));
  if (s.empty()) return false;
  if (type == ftTime) return TryStrToTime(s, value) || ParseIsoDateTime(s, true, value);
  if (ParseIsoDateTime(s, false, value)) return true;
  return TryStrToDate(s, value) || TryStrToDateTime(s, value);
}

// A leaf has height 1 and each parent one more than its taller child; a node whose children
// already reach kMaxHeight fails.
TNodePtr MakeNode(TExprOp op, TExprType type, size_t pos, TNodePtr left = nullptr, TNodePtr right = nullptr) {
  auto n = std::make_unique<TExprNode>();
  n->Op = op;
  n->Type = type;
  n->Pos = pos;
  int below = std::max(left ? left->Height : 0, right ? right->Height : 0);
  if (below >= kMaxHeight) Fail("Expression too long" + At(pos));
  n->Height = below + 1;
  n->Left = std::move(left);
  n->Right = std::move(right);
  return n;
}

// Recursive-descent parser over the token list, checking types as each node is built so errors
// carry the operator's position.
class TParser {
public:
  TParser(TDataSet* dataSet, const std::string& text, TFilterOptions options)
      : fDataSet(dataSet), fTokens(Tokenize(text)), fOptions(options) {}

  // After the tree is built, a token still left fails, named as an unbalanced ')' when it is one;
  // the whole expression must be a Boolean condition.
  TNodePtr Parse() {
    if (Peek().Kind == tkEnd) Fail("Filter expression is empty");
    TNodePtr root = ParseOr();
    if (Peek().Kind != tkEnd) {
      if (IsSymbol(")")) Fail("Unbalanced ')'" + At(Peek().Pos));
      Fail("Operator expected" + At(Peek().Pos));
    }
    RequireCondition(*root);
    return root;
  }

private:
  const TToken& Peek() const { return fTokens[fAt]; }
  // Never moves past the final tkEnd token, so Peek always stays in range.
  const TToken& Take() { return fTokens[fAt < fTokens.size() - 1 ? fAt++ : fAt]; }
  bool IsSymbol(const char* s) const { return Peek().Kind == tkSymbol && Peek().Text == s; }
  bool IsWord(const char* w) const { return Peek().Kind == tkName && SameText(Peek().Text, w); }

  // Counts nesting at ParseOr, ParseNot and ParseUnary, the points every recursion passes
  // (parentheses, NOT NOT, - -), and fails beyond kMaxDepth.
  struct TDepth {
    explicit TDepth(TParser& p) : fP(p) {
      if (++fP.fDepth > kMaxDepth) Fail("Expression too deeply nested" + At(fP.Peek().Pos));
    }
    ~TDepth() { --fP.fDepth; }
    TParser& fP;
  };

  static TNodePtr Make(TExprOp op, TExprType type, size_t pos, TNodePtr left = nullptr, TNodePtr right = nullptr) {
    return MakeNode(op, type, pos, std::move(left), std::move(right));
  }

  // A bare NULL gets its own message, since as an etBool constant it would otherwise pass the type
  // test.
  static void RequireCondition(const TExprNode& n) {
    if (IsNullLiteral(n)) Fail("NULL can only be compared with = or <>" + At(n.Pos));
    if (n.Type != etBool) Fail("Boolean expression expected" + At(n.Pos) + ", found " + Describe(n));
  }
  static void RequireNumber(const TExprNode& n) {
    if (IsNullLiteral(n)) Fail("NULL can only be compared with = or <>" + At(n.Pos));
    if (n.Type != etNumber) Fail("Number expected" + At(n.Pos) + ", found " + Describe(n));
  }

  // OR binds loosest; the loop builds a left-leaning tree, so "a OR b OR c" is (a OR b) OR c.
  TNodePtr ParseOr() {
    TDepth depth(*this);
    TNodePtr left = ParseAnd();
    while (IsWord("OR")) {
      size_t pos = Take().Pos;
      TNodePtr right = ParseAnd();
      RequireCondition(*left);
      RequireCondition(*right);
      left = Make(eoOr, etBool, pos, std::move(left), std::move(right));
    }
    return left;
  }

  TNodePtr ParseAnd() {
    TNodePtr left = ParseNot();
    while (IsWord("AND")) {
      size_t pos = Take().Pos;
      TNodePtr right = ParseNot();
      RequireCondition(*left);
      RequireCondition(*right);
      left = Make(eoAnd, etBool, pos, std::move(left), std::move(right));
    }
    return left;
  }

  TNodePtr ParseNot() {
    TDepth depth(*this);
    if (IsWord("NOT")) {
      size_t pos = Take().Pos;
      TNodePtr operand = ParseNot();
      RequireCondition(*operand);
      return Make(eoNot, etBool, pos, std::move(operand));
    }
    return ParseCompare();
  }

  TNodePtr ParseCompare() {
    TNodePtr left = ParseSum();
    // "x IS NOT NULL" becomes one eoIsNotNull node over x; the operand may be any expression
    // except a NULL literal.
    if (IsWord("IS")) {
      size_t pos = Take().Pos;
      bool negate = false;
      if (IsWord("NOT")) {
        Take();
        negate = true;
      }
      if (!IsWord("NULL")) Fail("NULL expected" + At(Peek().Pos));
      Take();
      if (IsNullLiteral(*left)) Fail("A field or value expected before IS" + At(left->Pos));
      return Make(negate ? eoIsNotNull : eoIsNull, etBool, pos, std::move(left));
    }
    // At most one comparison per level: "a = b = c" leaves the second '=' unread, and Parse then
    // reports "Operator expected".
    static const std::pair<const char*, TExprOp> kOps[] = {{"=", eoEq}, {"<>", eoNe}, {"<", eoLt},
                                                           {">", eoGt}, {"<=", eoLe}, {">=", eoGe}};
    for (auto& [sym, op] : kOps) {
      if (!IsSymbol(sym)) continue;
      size_t pos = Take().Pos;
      TNodePtr right = ParseSum();
      return Compare(op, pos, std::move(left), std::move(right));
    }
    return left;
  }

  TNodePtr Compare(TExprOp op, size_t pos, TNodePtr left, TNodePtr right) {
    // A comparison with NULL turns into an IS NULL test on the other side: "x = NULL" becomes
    // eoIsNull(x), "NULL <> x" becomes eoIsNotNull(x).
    bool leftNull = IsNullLiteral(*left), rightNull = IsNullLiteral(*right);
    if (leftNull || rightNull) {
      if (leftNull && rightNull) Fail("NULL cannot be compared with NULL" + At(pos));
      if (op != eoEq && op != eoNe) Fail("NULL can only be compared with = or <>" + At(pos));
      return Make(op == eoEq ? eoIsNull : eoIsNotNull, etBool, pos, leftNull ? std::move(right) : std::move(left));
    }
    // A quoted constant takes the type of what it is compared with.
    Coerce(*right, *left);
    // Right is coerced first, then left; only a text constant facing a non-text side changes, so
    // "Age = '42'" makes the constant the integer 42.
    Coerce(*left, *right);
    if (left->Type != right->Type)
      Fail("Type mismatch" + At(pos) + ": " + Describe(*left) + " cannot be compared with " + Describe(*right));
    bool text = left->Type == etText;
    if (text && (op == eoEq || op == eoNe) && !fOptions.Contains(foNoPartialCompare)) {
      // 'Sm*' matches by prefix; the constant may stand on either side.
      if (left->Op == eoConst && right->Op != eoConst) std::swap(left, right);
      // Only a constant ending in '*' turns the test into a prefix match: "Name = 'Sm*'" becomes
      // eoPrefix with 'Sm', and "Name <> 'Sm*'" eoNotPrefix. With foNoPartialCompare the '*' is
      // compared literally.
      if (right->Op == eoConst && !right->Value.Bytes.empty() && right->Value.Bytes.back() == '*') {
        right->Value.Bytes.pop_back();
        op = op == eoEq ? eoPrefix : eoNotPrefix;
      }
    }
    TNodePtr n = Make(op, etBool, pos, std::move(left), std::move(right));
    // Case-insensitive matching is set only on text comparisons.
    n->NoCase = text && fOptions.Contains(foCaseInsensitive);
    return n;
  }

  // Converts a string constant compared with a number, date or Boolean.
  void Coerce(TExprNode& constant, const TExprNode& other) {
    // A date constant is read by the field's own type, so a time field parses a time only; a
    // non-field side is read as a date-time.
    if (constant.Op != eoConst || constant.Type != etText || other.Type == etText) return;
    const std::string& s = constant.Value.Bytes;
    std::string what = other.Op == eoField ? " for field '" + other.FieldName + "'" : std::string();
    switch (other.Type) {
      case etDate: {
        double d = 0;
        if (!TextToDate(s, other.Op == eoField ? other.FieldType : ftDateTime, d))
          Fail("Type mismatch" + At(constant.Pos) + ": '" + s + "' is not a valid date" + what);
        constant.Value = TDbValue::Real(d);
        break;
      }
      case etNumber: {
        std::string t(TrimAsciiSpace(s));
        int64_t i = 0;
        double d = 0;
        // Integers are tried before floats, so '42' stays exact; ' 3.5 ' becomes 3.5 after
        // trimming, and infinite values such as 'inf' fail.
        if (TryStrToInt64(t, i))
          constant.Value = TDbValue::Integer(i);
        else if (TryStrToFloat(t, d) && std::isfinite(d))
          constant.Value = TDbValue::Real(d);
        else
          Fail("Type mismatch" + At(constant.Pos) + ": '" + s + "' is not a valid number" + what);
        break;
      }
      case etBool: {
        std::string t(TrimAsciiSpace(s));
        // Only TRUE and FALSE, in any case and with surrounding blanks, are accepted for Boolean.
        if (SameText(t, "TRUE"))
          constant.Value = TDbValue::Integer(1);
        else if (SameText(t, "FALSE"))
          constant.Value = TDbValue::Integer(0);
        else
          Fail("Type mismatch" + At(constant.Pos) + ": '" + s + "' is not a valid Boolean" + what);
        break;
      }
      default: return;
    }
    constant.Type = other.Type;
  }

  // + and - need numbers on both sides; there is no string concatenation or date arithmetic.
  TNodePtr ParseSum() {
    TNodePtr left = ParseProduct();
    while (IsSymbol("+") || IsSymbol("-")) {
      const TToken& t = Take();
      TExprOp op = t.Text == "+" ? eoAdd : eoSub;
      TNodePtr right = ParseProduct();
      RequireNumber(*left);
      RequireNumber(*right);
      left = Make(op, etNumber, t.Pos, std::move(left), std::move(right));
    }
    return left;
  }

  TNodePtr ParseProduct() {
    TNodePtr left = ParseUnary();
    while (IsSymbol("*") || IsSymbol("/")) {
      const TToken& t = Take();
      TExprOp op = t.Text == "*" ? eoMul : eoDiv;
      TNodePtr right = ParseUnary();
      RequireNumber(*left);
      RequireNumber(*right);
      left = Make(op, etNumber, t.Pos, std::move(left), std::move(right));
    }
    return left;
  }

  TNodePtr ParseUnary() {
    TDepth depth(*this);
    if (IsSymbol("-") || IsSymbol("+")) {
      const TToken& t = Take();
      bool negate = t.Text == "-";
      size_t pos = t.Pos;
      TNodePtr operand = ParseUnary();
      RequireNumber(*operand);
      // A unary plus only checks its operand is a number and adds no node.
      if (!negate) return operand;
      return Make(eoNeg, etNumber, pos, std::move(operand));
    }
    return ParsePrimary();
  }

  TNodePtr ParsePrimary() {
    const TToken& t = Peek();
    switch (t.Kind) {
      // Reached when the text ends where an operand belongs, as in "a =".
      case tkEnd: Fail(fAt == 0 ? "Filter expression is empty" : "Operand expected" + At(t.Pos));
      case tkString: {
        TNodePtr n = Make(eoConst, etText, t.Pos);
        n->Value = TDbValue::Text(t.Text);
        Take();
        return n;
      }
      case tkNumber: {
        TNodePtr n = Make(eoConst, etNumber, t.Pos);
        int64_t i = 0;
        bool integral = t.Text.find_first_of(".eE") == std::string::npos;
        // Integral text that does not fit in 64 bits falls back to a double, so
        // "99999999999999999999" becomes 1e20; "1e999" overflows to infinity and fails.
        if (integral && TryStrToInt64(t.Text, i)) {
          n->Value = TDbValue::Integer(i);
        } else {
          double d = std::strtod(t.Text.c_str(), nullptr);
          if (!std::isfinite(d)) Fail("Number out of range" + At(t.Pos));
          n->Value = TDbValue::Real(d);
        }
        Take();
        return n;
      }
      case tkBracketName: {
        std::string name(TrimAsciiSpace(t.Text));
        size_t pos = t.Pos;
        Take();
        return FieldNode(name, pos);
      }
      case tkName: {
        size_t pos = t.Pos;
        if (SameText(t.Text, "NULL")) {
          Take();
          return Make(eoConst, etBool, pos);  // a NULL literal: the value stays NULL
        }
        if (SameText(t.Text, "TRUE") || SameText(t.Text, "FALSE")) {
          TNodePtr n = Make(eoConst, etBool, pos);
          n->Value = TDbValue::Integer(SameText(t.Text, "TRUE") ? 1 : 0);
          Take();
          return n;
        }
        // Reserved words cannot name a field unquoted; brackets, as in [AND], still can.
        static const char* const kReserved[] = {"AND", "OR", "NOT", "IS"};
        for (const char* w : kReserved)
          if (SameText(t.Text, w)) Fail("Operand expected" + At(pos) + ", found " + UpperCase(t.Text));
        std::string name = t.Text;
        Take();
        return FieldNode(name, pos);
      }
      case tkSymbol: {
        if (t.Text == "(") {
          size_t pos = t.Pos;
          Take();
          TNodePtr inner = ParseOr();
          if (!IsSymbol(")")) {
            if (Peek().Kind == tkEnd) Fail("')' expected" + At(Peek().Pos) + " to close '(' at " + std::to_string(pos));
            Fail("Operator expected" + At(Peek().Pos));
          }
          Take();
          return inner;
        }
        Fail("Operand expected" + At(t.Pos) + ", found '" + t.Text + "'");
      }
    }
    Fail("Operand expected" + At(t.Pos));
  }

public:
  // The node of a field of the dataset; raises for fields that cannot be used.
  TNodePtr FieldNodeOf(TField* field, size_t pos = 0) {
    const std::string& name = field->FieldName();
    // Only data fields that exist in the table (FieldNo above 0) can be used; calculated and
    // lookup fields fail here.
    if (field->FieldKind() != fkData || field->FieldNo() <= 0)
      Fail("Field '" + name + "' cannot be used in a filter: it is not stored in the table");
    TExprType type;
    switch (field->DataType()) {
      case ftString:
      case ftMemo:
      case ftFmtMemo: type = etText; break;
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
      case ftFloat:
      case ftCurrency:
      case ftBCD: type = etNumber; break;
      case ftBoolean: type = etBool; break;
      case ftDate:
      case ftTime:
      case ftDateTime: type = etDate; break;
      default:
        Fail("Field '" + name + "' cannot be used in a filter: fields of type " + FieldTypeName(field->DataType()) +
             " cannot be compared");
    }
    TNodePtr n = Make(eoField, type, pos);
    // FieldNo is 1-based and Column 0-based: field 3 reads value 2 of a row.
    n->Column = field->FieldNo() - 1;
    n->FieldType = field->DataType();
    n->FieldName = field->FieldName();
    return n;
  }

private:
  TNodePtr FieldNode(const std::string& name, size_t pos) {
    TField* field = fDataSet ? fDataSet->FindField(name) : nullptr;
    if (field == nullptr) Fail("Field '" + name + "' not found");
    return FieldNodeOf(field, pos);
  }

  TDataSet* fDataSet;
  std::vector<TToken> fTokens;
  TFilterOptions fOptions;
  size_t fAt = 0;
  int fDepth = 0;
};

}  // namespace

// Clones share the same immutable tree through the shared pointer.
TFilterExpr::TFilterExpr(std::shared_ptr<const TExprNode> root, std::string text)
    : fRoot(std::move(root)), fText(std::move(text)) {}

TFilterExpr::~TFilterExpr() = default;

std::unique_ptr<TCANExpr> TFilterExpr::Clone() const { return std::make_unique<TFilterExpr>(fRoot, fText); }

bool TFilterExpr::Matches(hDBICur, const TCursorRow& record) const { return MatchesRow(record); }

// Only a definite true matches; an unknown result, as from NULL values, rejects the row.
bool TFilterExpr::MatchesRow(const TCursorRow& record) const { return EvalCondition(*fRoot, record) == tvTrue; }

bool TFilterExpr::SqlCondition(const TSqlDialect& dialect, const std::vector<TColumnDesc>& columns,
                               TSqlCondition& condition) const {
  // Builds into a temporary so `condition` is left untouched when translation fails.
  TSqlCondition c;
  if (!ConditionSql(*fRoot, dialect, columns, c.Sql, c.Binds)) return false;
  condition = std::move(c);
  return true;
}

TExprParser::TExprParser(TDataSet* dataSet, const std::string& text, TFilterOptions options) {
  TParser parser(dataSet, text, options);
  // The tree moves into a shared pointer so later clones of the expression can share it without
  // copying.
  std::shared_ptr<const TExprNode> root(parser.Parse().release());
  fExpr = std::make_unique<TFilterExpr>(std::move(root), text);
}

TExprParser::~TExprParser() = default;

// Builds an AND of one test per field: null keys become IS NULL, missing values count as null,
// text keys become = or, with loPartialKey, a prefix test. nullptr means the key cannot be
// expressed, so the caller has to search another way.
std::unique_ptr<TFilterExpr> LocateExpr(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                                        TLocateOptions options) {
  TNodePtr root;
  for (size_t i = 0; i < fields.size(); ++i) {
    TField* f = fields[i];
    TNodePtr field;
    try {
      field = TParser(f->DataSet(), "", {}).FieldNodeOf(f);
    } catch (const EDatabaseError&) {
      return nullptr;
    }
    const TDbValue key = i < values.size() ? values[i] : TDbValue();
    TNodePtr test;
    if (key.IsNull()) {
      test = MakeNode(eoIsNull, etBool, 0, std::move(field));
    } else if (field->Type == etText) {
      if (f->DataType() != ftString) return nullptr;
      // A numeric key for a text field is compared as its text: the integer 7 becomes "7".
      std::string text = key.Kind == dvInteger ? std::to_string(key.Int)
                         : key.Kind == dvFloat ? FloatToStr(key.Float)
                                               : key.Bytes;
      bool noCase = options.Contains(loCaseInsensitive);
      // Case-insensitive keys must be plain ASCII; any byte from 0x80 up gives nullptr.
      if (noCase)
        for (unsigned char c : text)
          if (c >= 0x80) return nullptr;
      TNodePtr constant = MakeNode(eoConst, etText, 0);
      constant->Value = TDbValue::Text(text);
      test =
          MakeNode(options.Contains(loPartialKey) ? eoPrefix : eoEq, etBool, 0, std::move(field), std::move(constant));
      test->NoCase = noCase;
    } else {
      // A text or blob key cannot be compared with a number, date or Boolean field.
      if (key.Kind == dvText || key.Kind == dvBlob) return nullptr;
      TExprType type = field->Type;
      TNodePtr constant = MakeNode(eoConst, type, 0);
      constant->Value = key;
      test = MakeNode(eoEq, etBool, 0, std::move(field), std::move(constant));
    }
    root = root ? MakeNode(eoAnd, etBool, 0, std::move(root), std::move(test)) : std::move(test);
  }
  // No fields, no expression.
  if (!root) return nullptr;
  return std::make_unique<TFilterExpr>(std::shared_ptr<const TExprNode>(root.release()), std::string());
}

}  // namespace plat
