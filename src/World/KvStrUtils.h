// String and source-text helpers. Positions are 1-based; "blank" characters are all
// characters below 33.
#pragma once

#include <QString>
#include <QStringView>

namespace kyx {

// Len = the number of leading blank characters (the whole length when S is blank);
// Tabs = how many of them are tabs.
void GetLeadWhiteSpaceInfo(QStringView S, int& Tabs, int& Len);

// "False" or "True".
QString BoolToStr(bool Value);
// Accepts (ignoring case) "1", "True", "Yes", "Ja", "T", "-1" and "0", "False", "No", "Nee",
// "F"; anything else raises EConvertError.
bool StrToBool(QStringView Value);

// Decodes a Pascal string literal ('It''s'#13#10). Text that starts with neither a quote
// nor a number sign is taken as it is. False when a quoted part is not closed before the end
// of the line; Converted then holds what was decoded so far.
bool SourceStrToStr(QStringView SrcStr, QString& Converted);
// As above; an unclosed quote raises EConvertError "Invalid string constant".
QString SourceStrToStr(QStringView SrcStr);
// SourceStrToStr that, with HexCodes, also decodes hexadecimal character codes ("#$0D");
// without it a "$" after "#" ends the literal.
bool DecodeSourceLiteral(QStringView SrcStr, QString& Converted, bool HexCodes);
// Encodes text as a Pascal string literal: control characters as #nn, quotes doubled.
QString StrToSourceStr(QStringView Str);

// The next character of a zero-terminated UTF-8 byte string; never steps past the
// terminating zero; nullptr stays nullptr.
const char* NextUtf8Char(const char* P);

// Escapes text into one line: every line break becomes \N, a backslash becomes \\.
QString FormatLineBreaks(QStringView S);
// Undoes FormatLineBreaks: \N becomes CR LF, \L is dropped, \x gives x; vertical tabs are
// dropped.
QString RestoreLineBreaks(QStringView S);

// The identifier at or next to CurPos (1-based): looks left first, then right. On success
// Ident is the identifier and CurPos its first position.
bool ExtractIdentAtPos(QStringView Line, int& CurPos, QString& Ident);

// Expands the tabs of the leading white space to spaces (other leading blanks become one
// space each); a line without a leading tab is returned unchanged. TabWidth >= 1.
QString ExpandLeadingTabs(const QString& Line, int TabWidth);
// Rewrites the leading spaces (after expanding tabs) as tabs followed by spaces.
QString OptimalFillTabs(const QString& Value, int TabWidth);
// The width of the leading white space after expanding its tabs.
int ExpandedLeadWhiteSpaceCnt(const QString& Line, int TabWidth);

// True when Prefix is a naming prefix of Name: not empty, shorter than Name, equal to Name's
// start (case-sensitive) and followed by an upper-case letter (F of FName, not of Fname).
bool IsIdentPrefix(QStringView Prefix, QStringView Name);
// 1-based position of the first C in S, 0 when absent.
int IndexOfChar(QChar C, QStringView S);
// True when the text holds a line break other than CR LF (a lone LF or a lone CR).
bool TextContainsBadLinebreaks(QStringView Value);
// Digits, the underscore and the letters of Unicode.
bool IsLetterOrDigitCharacter(QChar Ch);

}  // namespace kyx
