#include "Platform/Rtl/RegularExpressions.h"

#include <algorithm>

namespace kyx {

namespace {

// Makes CR, LF and CR LF line ends of the pattern and of the subject all count as line
// ends, so that comments of patterns written with CR LF end where their line ends.
constexpr QStringView NewlinePrefix = u"(*ANYCRLF)";

QRegularExpression::PatternOptions PatternOptionsOf(TRegExOptions Options) {
  QRegularExpression::PatternOptions result = QRegularExpression::NoPatternOption;
  if (Options.Contains(roIgnoreCase)) result |= QRegularExpression::CaseInsensitiveOption;
  if (Options.Contains(roMultiLine)) result |= QRegularExpression::MultilineOption;
  if (Options.Contains(roExplicitCapture)) result |= QRegularExpression::DontCaptureOption;
  if (Options.Contains(roSingleLine)) result |= QRegularExpression::DotMatchesEverythingOption;
  if (Options.Contains(roIgnorePatternSpace)) result |= QRegularExpression::ExtendedPatternSyntaxOption;
  return result;
}

}  // namespace

TRegEx::TRegEx(const QString& Pattern, TRegExOptions Options)
    : FPattern(Pattern),
      FOptions(Options),
      FExpression(NewlinePrefix.toString() + Pattern, PatternOptionsOf(Options)) {
  if (!FExpression.isValid()) {
    const qsizetype offset = std::max<qsizetype>(0, FExpression.patternErrorOffset() - NewlinePrefix.size());
    throw ERegularExpressionError(Format(u"Error in regular expression at offset %d: %s",
                                         {static_cast<long long>(offset), FExpression.errorString()}));
  }
  FValid = true;
}

bool TRegEx::IsMatch(QStringView Input) const {
  if (!FValid) return false;
  if (!FOptions.Contains(roNotEmpty)) return FExpression.match(Input).hasMatch();
  // Only a non-empty match counts. After an empty match at a position the global match
  // tries that position again for a non-empty match before it moves on, so every position
  // where a non-empty match starts is reached.
  QRegularExpressionMatchIterator it = FExpression.globalMatch(Input);
  while (it.hasNext())
    if (it.next().capturedLength() > 0) return true;
  return false;
}

bool TRegEx::IsMatch(QStringView Input, const QString& Pattern, TRegExOptions Options) {
  return TRegEx(Pattern, Options).IsMatch(Input);
}

}  // namespace kyx
