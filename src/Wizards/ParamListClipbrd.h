// Parameter lists on the clipboard: the list's declaration text as plain text and, for the
// languages that have one, beside it a block of the system's own format that names the list's
// language, so that a list pastes back into a list of the same language without a question.
//
// The block is UTF-16LE text ending in a zero character: "//Language=" with the language's
// display name, then the list's text, each line ended by CR LF.
#pragma once

#include "World/DataTyp.h"

#include <QByteArray>
#include <QString>

namespace kyx {

class TParamList;

// The name of the parameter list format of Pascal, and the MIME type it goes by on the
// clipboard.
inline constexpr char ParamsClipFormatName[] = "KYX_PASCAL_PARAMETERS";
inline constexpr char ParamsClipMimeType[] = "application/x-kyx-pascal-parameters";

// The clipboard format of a language's parameter lists: the MIME type for Pascal, empty (no
// format) for every other language.
QString ParamsClipFormat(TSourceLanguageKind Language);

// The block of the format for a list's text in a language.
QByteArray ParamsClipBlock(TSourceLanguageKind Language, const QString& ParamText);

// Puts the list's text on the clipboard as plain text and, when the language has a format,
// the block in that format, in one operation.
void CopyParametersToClipboard(const TParamList& Params);
// True when the language has a format and the clipboard holds that format or plain text.
bool HasParametersOnClipboard(TSourceLanguageKind Language);
// Replaces the list's parameters by those on the clipboard; nothing unless
// HasParametersOnClipboard for the list's language. The format is taken when present, else the
// plain text after the confirmation "Paste plain text as <language> parameter list?" (anything
// but OK is the silent abort). A block that is not two lines starting with "//Language="
// raises EKvToolsException "Invalid parameter format", a block of another language "Cannot
// convert <its language> parameters to <the list's language>"; a text that does not parse
// raises the parameter list's error. The list changes only when the whole text was accepted.
void PasteParametersFromClipboard(TParamList& Params);

}  // namespace kyx
