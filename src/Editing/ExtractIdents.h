// The identifiers a piece of code uses, and the parameters of a list that it uses: what
// extract method and extract property need to build the new routine's parameter list.
#pragma once

#include "World/DataTyp.h"

#include <QString>

namespace kyx {

class TStrings;

// Adds the dotted identifier paths of Text ("R.F.G" as one entry) to Idents, each once;
// comments and directives are skipped, strings and numbers neither end nor extend a path, and
// an erroneous token ends the scan.
void ExtractIdentList(const QString& Text, TStrings* Idents, TSourceLanguageKind Language);
// For each dotted entry, its first part is added as an identifier of its own (once).
void NormalizeIdents(TStrings* Idents, TSourceLanguageKind Language);
// The parameter text with only the parameters whose names the code uses (compared without
// case), in their order; empty for blank parameter text.
QString GetUsedParams(const QString& Text, const QString& Params, TSourceLanguageKind Language);
// Adds Ident unless it is empty or already listed (the list's own comparison).
void AddIdent(const QString& Ident, TStrings* Idents, TSourceLanguageKind Language);

}  // namespace kyx
