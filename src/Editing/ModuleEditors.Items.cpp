/*
 * Writes and reads the header line that tells a paste what a copy buffer holds and in which
 * language. CopyMaskSignature builds the line and leaves the language out for Pascal.
 * ExtractItemMask parses it, strips it from the buffer and, where no language is named, falls back
 * on the mask or on the first word of the remaining text. The hook for the field-to-property
 * dialog is also defined here and starts empty.
 */
#include "Editing/ModuleEditors.Items.h"

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Dictionaries.h"

namespace kyx {

TFieldToPropertyOptionsHook FieldToPropertyOptionsHook;

// --- the copy buffer's first line --------------------------------------------------------------

QString CopyMaskSignature(TCodeItemMask Mask, TSourceLanguageKind Language) {
  QString result = CopyMaskSignatures[Mask];
  if (Language != lanPascal) {
    TDictionary attributes;
    attributes.AddNameValue(QStringLiteral("Language"), SourceLanguageName(Language));
    result += u';' + attributes.CommaText();
  }
  return result;
}

bool VerifyPascalLanguage(const TStrings& Strings) {
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&Strings);
  TTokenKind kind = tokenizer->ReadToken();
  while (kind == tkComment || kind == tkDirective || kind == tkKvTag) kind = tokenizer->ReadToken();
  return kind == tkIdent && SameText(tokenizer->Token(), u"unit");
}

bool ExtractItemMask(TStrings& Strings, TCodeItemMask& Mask, TSourceLanguageKind& Language) {
  if (Strings.Count() == 0) return false;
  QString header;
  for (const QChar c : Strings.Get(0))
    if (c.unicode() > 32) header += c;
  QString signature = header;
  TDictionary attributes;
  const qsizetype semicolon = header.indexOf(u';');
  if (semicolon >= 0) {
    signature = header.left(semicolon);
    attributes.SetCommaText(header.mid(semicolon + 1));
  }
  // The index becomes the mask, so a new mask needs its signature at the same position in the
  // array.
  for (size_t i = 0; i < CopyMaskSignatures.size(); ++i) {
    if (!SameText(signature, CopyMaskSignatures[i])) continue;
    Mask = static_cast<TCodeItemMask>(i);
    Strings.Delete(0);
    if (attributes.IndexOfName(QStringLiteral("Language")) >= 0)
      Language = StrToSourceLanguage(attributes.Values(QStringLiteral("Language")));
    else if (Mask == cimNestedProcedures)
      Language = lanPascal;
    else
      Language = VerifyPascalLanguage(Strings) ? lanPascal : lanUndefined;
    return true;
  }
  return false;
}

}  // namespace kyx
