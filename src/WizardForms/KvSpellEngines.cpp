/*
 * Answers whether a word is spelled right and what could replace it, either through Hunspell or
 * from a plain list, and handles the files around that. The Hunspell engine settles its encoding
 * once, in the constructor; afterwards each call converts the word, asks Hunspell and converts the
 * answer back. In both engines added and ignored words live only in memory, so keeping them is up
 * to the caller, with WriteSpellWordList. The engine factory and the dictionary folders each have
 * a process-wide override that falls back to a default when unset.
 */
#include "WizardForms/KvSpellEngines.h"

#include "Platform/Rtl/RegularFiles.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringConverter>

#include <hunspell.hxx>

namespace kyx {

namespace {

// The encoding name without case, dashes and underscores: "UTF-8" and "utf8" are one name.
QString PlainEncodingName(const QString& Name) {
  // Keeps letters and digits only, in upper case: "ISO8859-1" and "iso-8859-1" both become
  // "ISO88591".
  QString plain;
  for (QChar c : Name)
    if (c.isLetterOrNumber()) plain += c.toUpper();
  return plain;
}

}  // namespace

// --- THunspellEngine ------------------------------------------------------------------------

THunspellEngine::THunspellEngine(const QString& AffFile, const QString& DicFile) {
  // Returning here leaves FHunspell null, which makes the engine unavailable: Check then answers
  // false and Suggest an empty list.
  if (!QFileInfo(AffFile).isFile() || !QFileInfo(DicFile).isFile()) return;
  // The encoded paths are temporaries that live to the end of this statement. That is long enough,
  // as Hunspell reads both files in its constructor.
  auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(AffFile).constData(),
                                             QFile::encodeName(DicFile).constData());
  const QString encoding = QString::fromStdString(hunspell->get_dict_encoding());
  const QString plain = PlainEncodingName(encoding);
  // UTF-8 and Latin-1 are converted directly; for other names an encoder is built once here just
  // to learn whether Qt knows the encoding.
  if (plain == u"UTF8")
    FCoding = ecUtf8;
  else if (plain == u"ISO88591" || plain == u"LATIN1")
    FCoding = ecLatin1;
  else if (QStringEncoder(encoding.toLatin1().constData()).isValid())
    FCoding = ecNamed;
  else {
    OutputDebugStr(QStringLiteral("Spelling: the encoding %1 of the dictionary %2 is not supported").arg(encoding, DicFile),
                   0);
    return;
  }
  // Set only after the encoding has proved usable, so a non-null FHunspell means that Encode and
  // Decode have a valid coding to work with.
  FEncoding = encoding;
  FHunspell = std::move(hunspell);
}

// Defined here because the unique_ptr needs the complete Hunspell type to delete it, and the
// header only declares the class.
THunspellEngine::~THunspellEngine() = default;

std::optional<std::string> THunspellEngine::Encode(const QString& Word) const {
  switch (FCoding) {
    case ecUtf8:
      return Word.toStdString();
    case ecLatin1: {
      std::string bytes;
      for (QChar c : Word) {
        // Latin-1 bytes equal the first 256 code points: "é" (U+00E9) becomes 0xE9, while one "ł"
        // (U+0142) makes the whole word unencodable.
        if (c.unicode() > 0xFF) return std::nullopt;
        bytes += char(c.unicode());
      }
      return bytes;
    }
    case ecNamed:
      break;
  }
  QStringEncoder encoder(FEncoding.toLatin1().constData(), QStringConverter::Flag::Stateless);
  // encode returns a lazy object, and the conversion runs when it is turned into a QByteArray.
  // With auto here, hasError would be asked before anything was converted.
  const QByteArray bytes = encoder.encode(Word);
  if (encoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

QString THunspellEngine::Decode(const std::string& Bytes) const {
  switch (FCoding) {
    case ecUtf8:
      return QString::fromStdString(Bytes);
    case ecLatin1:
      return QString::fromLatin1(Bytes.data(), qsizetype(Bytes.size()));
    case ecNamed:
      break;
  }
  QStringDecoder decoder(FEncoding.toLatin1().constData());
  return decoder.decode(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())));
}

// A word the encoding cannot hold counts as misspelled, since the dictionary cannot contain it.
bool THunspellEngine::Check(const QString& Word) {
  if (!FHunspell || Word.isEmpty()) return false;
  const std::optional<std::string> bytes = Encode(Word);
  return bytes && FHunspell->spell(*bytes);
}

QStringList THunspellEngine::Suggest(const QString& Word) {
  QStringList result;
  if (!FHunspell || Word.isEmpty()) return result;
  const std::optional<std::string> bytes = Encode(Word);
  if (!bytes) return result;
  for (const std::string& s : FHunspell->suggest(*bytes)) result.append(Decode(s));
  return result;
}

void THunspellEngine::AddToCustom(const QString& Word) {
  if (!FHunspell || Word.isEmpty()) return;
  if (const std::optional<std::string> bytes = Encode(Word)) FHunspell->add(*bytes);
}

// Ignoring and adding are the same to Hunspell here; only the caller can tell which words belong
// in the custom dictionary.
void THunspellEngine::Ignore(const QString& Word) { AddToCustom(Word); }

// --- TWordListSpellEngine -------------------------------------------------------------------

TWordListSpellEngine::TWordListSpellEngine(const QStringList& Words) : FWords(Words) {}

bool TWordListSpellEngine::Listed(const QString& Word) const { return FWords.contains(Word); }

// Capitals are accepted where a listed form explains them. With "house" listed, "House" and
// "HOUSE" pass and "hOUSE" fails; with "Paris" listed, "PARIS" passes and "paris" fails.
bool TWordListSpellEngine::Check(const QString& Word) {
  if (Word.isEmpty()) return false;
  if (Listed(Word)) return true;
  const QString lower = Word.toLower();
  const QString initial = Word.left(1).toUpper() + Word.mid(1).toLower();
  if (Word == initial && Listed(lower)) return true;
  if (Word == Word.toUpper() && Word != lower) return Listed(lower) || Listed(initial);
  return false;
}

QStringList TWordListSpellEngine::Suggest(const QString& Word) {
  // True for exactly one edit, so equal words are not apart. "teh" and "the" differ at 1 and 2
  // with the letters crossed, which counts as one swap.
  const auto oneEditApart = [](const QString& A, const QString& B) {
    const qsizetype n = A.size();
    const qsizetype m = B.size();
    if (n == m) {
      qsizetype first = -1;
      int differences = 0;
      for (qsizetype i = 0; i < n; ++i)
        if (A[i] != B[i]) {
          if (differences++ == 0) first = i;
        }
      if (differences == 1) return true;
      // The bound on first + 1 keeps the index inside the word, and the crossed comparison holds
      // only when the two differences are neighbours.
      return differences == 2 && first + 1 < n && A[first] == B[first + 1] && A[first + 1] == B[first];
    }
    if (qAbs(n - m) != 1) return false;
    const QString& longer = n > m ? A : B;
    const QString& shorter = n > m ? B : A;
    // Tries leaving out each letter of the longer word: "word" without index 1 is "wrd".
    for (qsizetype i = 0; i < longer.size(); ++i)
      if (QString(longer).remove(i, 1) == shorter) return true;
    return false;
  };
  QStringList result;
  const QString lower = Word.toLower();
  // Compared in lower case but returned as listed, in list order: "pari" gives "Paris".
  for (const QString& w : FWords)
    if (oneEditApart(lower, w.toLower()) && !result.contains(w)) result.append(w);
  return result;
}

void TWordListSpellEngine::AddToCustom(const QString& Word) {
  if (!Word.isEmpty() && !FWords.contains(Word)) FWords.append(Word);
}

void TWordListSpellEngine::Ignore(const QString& Word) { AddToCustom(Word); }

// --- factory and dictionary folders ----------------------------------------------------------

namespace {

// A static inside a function is built on first use, so it is ready even when called during another
// file's static initialization.
TKvSpellEngineFactory& FactoryOverride() {
  static TKvSpellEngineFactory factory;
  return factory;
}

std::optional<QStringList>& FoldersOverride() {
  static std::optional<QStringList> folders;
  return folders;
}

}  // namespace

TKvSpellEngineFactory SpellEngineFactory() {
  if (FactoryOverride()) return FactoryOverride();
  return [](const QString& AffFile, const QString& DicFile) -> TKvSpellEnginePtr {
    return std::make_shared<THunspellEngine>(AffFile, DicFile);
  };
}

void SetSpellEngineFactory(TKvSpellEngineFactory Factory) { FactoryOverride() = std::move(Factory); }

QStringList SpellDictionaryFolders() {
  // An empty list is still an override and means searching nowhere; only nullopt brings the
  // default back.
  if (FoldersOverride()) return *FoldersOverride();
  return {GetModulePath(), QStringLiteral("/usr/share/hunspell/")};
}

void SetSpellDictionaryFolders(std::optional<QStringList> Folders) { FoldersOverride() = std::move(Folders); }

QString FindSpellDictionary(const QStringList& Folders, const QString& Name) {
  // The name is joined to a folder path, so it must not lead out of it: "../en_US" differs from
  // its file name "en_US" and is refused. "." and ".." need their own test.
  if (Name.isEmpty() || Name != QFileInfo(Name).fileName() || Name == u"." || Name == u"..") return QString();
  for (const QString& folder : Folders) {
    if (folder.isEmpty()) continue;
    const QDir dir(folder);
    const QString aff = dir.filePath(Name + QStringLiteral(".aff"));
    // Both files must stand in the same folder; one holding only the ".aff" is passed over for the
    // next.
    if (QFileInfo(aff).isFile() && QFileInfo(dir.filePath(Name + QStringLiteral(".dic"))).isFile()) return aff;
  }
  return QString();
}

QStringList ReadSpellWordList(const QString& FileName) {
  QStringList words;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return words;
  QSet<QString> seen;
  const QString text = QString::fromUtf8(file.readAll());
  for (const QString& line : text.split(u'\n')) {
    // Trimming also removes the carriage return of files with Windows line ends.
    const QString word = line.trimmed();
    if (word.isEmpty() || seen.contains(word)) continue;
    seen.insert(word);
    words.append(word);
  }
  return words;
}

bool WriteSpellWordList(const QString& FileName, const QStringList& Words) {
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QByteArray bytes;
  for (const QString& word : Words) bytes += word.toUtf8() + '\n';
  QString error;
  return WriteFileReplacement(FileName, bytes, error);
}

}  // namespace kyx
