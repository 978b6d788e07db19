// The engines behind the spell checker: an interface with the verdict and suggestions for one
// word, the engine over Hunspell with a main dictionary (".aff" and ".dic"), and an engine over
// a plain word list. Also the plain UTF-8 word-list files the checker keeps its custom dictionary
// and learned suggestions in, and where the main dictionary is looked for.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Hunspell;

namespace kyx {

class IKvSpellEngine {
public:
  virtual ~IKvSpellEngine() = default;
  // Whether the engine has a dictionary to check with; an engine without one accepts nothing.
  virtual bool IsAvailable() const = 0;
  // Whether Word is spelled right: in the dictionary, added to the custom words or ignored.
  virtual bool Check(const QString& Word) = 0;
  // Suggested corrections of Word, best first.
  virtual QStringList Suggest(const QString& Word) = 0;
  // Word is accepted from now on as a word of the custom dictionary (not stored here).
  virtual void AddToCustom(const QString& Word) = 0;
  // Word is accepted for the rest of the engine's life.
  virtual void Ignore(const QString& Word) = 0;
};

using TKvSpellEnginePtr = std::shared_ptr<IKvSpellEngine>;

// Hunspell over the main dictionary AffFile and DicFile; words pass in the dictionary's own
// encoding (its "SET" line). Unavailable when either file is missing or the encoding is unknown.
class THunspellEngine : public IKvSpellEngine {
public:
  THunspellEngine(const QString& AffFile, const QString& DicFile);
  ~THunspellEngine() override;

  bool IsAvailable() const override { return FHunspell != nullptr; }
  bool Check(const QString& Word) override;
  QStringList Suggest(const QString& Word) override;
  void AddToCustom(const QString& Word) override;
  void Ignore(const QString& Word) override;

  // The dictionary's encoding as it names it ("UTF-8", "ISO8859-1"); empty when unavailable.
  QString Encoding() const { return FEncoding; }

private:
  // Word in the dictionary's encoding; nullopt when the encoding cannot hold it.
  std::optional<std::string> Encode(const QString& Word) const;
  QString Decode(const std::string& Bytes) const;

  enum TCoding : uint8_t { ecUtf8, ecLatin1, ecNamed };

  std::unique_ptr<Hunspell> FHunspell;
  QString FEncoding;
  TCoding FCoding = ecUtf8;
};

// A plain list of words. A word is accepted as listed, with an initial capital when listed
// with a lower-case first letter, and in all capitals; suggestions are the listed words that
// differ from it by one edit (a letter left out, added, changed or two swapped).
class TWordListSpellEngine : public IKvSpellEngine {
public:
  explicit TWordListSpellEngine(const QStringList& Words);

  bool IsAvailable() const override { return true; }
  bool Check(const QString& Word) override;
  QStringList Suggest(const QString& Word) override;
  void AddToCustom(const QString& Word) override;
  void Ignore(const QString& Word) override;

private:
  bool Listed(const QString& Word) const;

  QStringList FWords;
};

// Makes the engine of a main dictionary (the checker's only way to make one).
using TKvSpellEngineFactory = std::function<TKvSpellEnginePtr(const QString& AffFile, const QString& DicFile)>;
// The factory in use: THunspellEngine unless tests set another; an empty one restores it.
TKvSpellEngineFactory SpellEngineFactory();
void SetSpellEngineFactory(TKvSpellEngineFactory Factory);

// The folders the main dictionary is looked for in, in order: the folder of the add-in's own
// file, then the system's Hunspell folder. Tests point the search elsewhere; nullopt restores
// the default.
QStringList SpellDictionaryFolders();
void SetSpellDictionaryFolders(std::optional<QStringList> Folders);

// The ".aff" file of dictionary Name (as "en_US") in the first of Folders that holds both its
// ".aff" and its ".dic" file; empty when none does or Name is not a plain file name.
QString FindSpellDictionary(const QStringList& Folders, const QString& Name);

// The words of a word-list file: UTF-8, one word a line, blanks around a word dropped, empty
// lines and repeated words skipped. Empty when the file is missing.
QStringList ReadSpellWordList(const QString& FileName);
// Writes Words one a line in UTF-8 (the whole file replaced at once); False when it cannot be
// written. The folder is created when missing.
bool WriteSpellWordList(const QString& FileName, const QStringList& Words);

}  // namespace kyx
