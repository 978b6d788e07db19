// Regular expressions with the option set of the platform's expression class, over Qt's
// PCRE2 engine.
//
// Options: roIgnoreCase (letters match in either case), roMultiLine ("^" and "$" match at
// every line), roExplicitCapture (only named groups capture), roCompiled (no effect here:
// the engine optimises by itself), roSingleLine ("." matches line breaks too),
// roIgnorePatternSpace (white space in the pattern is ignored and "#" starts a comment up to
// the end of its line) and roNotEmpty (an empty match does not count).
//
// A pattern's lines may end in CR LF, CR or LF; each ends a "#" comment.
#pragma once

#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/SysUtils.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace kyx {

enum TRegExOption : uint8_t {
  roIgnoreCase, roMultiLine, roExplicitCapture, roCompiled, roSingleLine, roIgnorePatternSpace, roNotEmpty
};
using TRegExOptions = TSet<TRegExOption, 8>;

// A pattern that cannot be compiled. The message reads "Error in regular expression at
// offset <n>: <what is wrong>".
KYX_EXCEPTION_CLASS(ERegularExpressionError, Exception)

class TRegEx {
public:
  // Matches nothing until a pattern is given.
  TRegEx() = default;
  // Compiles Pattern; raises ERegularExpressionError when it is not valid.
  explicit TRegEx(const QString& Pattern, TRegExOptions Options = {});

  const QString& Pattern() const { return FPattern; }
  TRegExOptions Options() const { return FOptions; }
  bool IsValid() const { return FValid; }

  // Whether the expression matches anywhere in Input; False for an expression without a
  // pattern.
  bool IsMatch(QStringView Input) const;
  static bool IsMatch(QStringView Input, const QString& Pattern, TRegExOptions Options = {});

private:
  QString FPattern;
  TRegExOptions FOptions;
  QRegularExpression FExpression;
  bool FValid = false;
};

}  // namespace kyx
