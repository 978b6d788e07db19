// The editing sweep's meaning check: what the compiled code means beyond whether it compiles.
//
// - The fields of every record and object type of the unit, in order: their names, types,
//   attributes, the conditional blocks they stand in and the variant they belong to. The order
//   of a record's or object's fields is its memory layout, so it must stay as it was.
// - Every attribute of the unit ("[weak]", "[Unsafe]", "[SomeAttr(1)]"), on the member (or
//   type) it stood on, in the type it stood in.
//
// The types and the lines they cover come from the code model of the text; the fields and
// attributes from a scan of the declarations' tokens (the model keeps neither field types nor
// attributes). A command may change what it names and nothing else (TMeaningLicence).
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace kyx {
class TCodeItem;
}

namespace kyx::test::editing_sweep {

// A line's pieces: code, comments, compiler directives and strings.
enum class TPieceKind : uint8_t { Code, Comment, Directive, String };

struct TPiece {
  TPieceKind Kind;
  QString Text;
};

using TLinePieces = std::vector<TPiece>;

// The lines cut into pieces (comments may span lines: each line holds its part); a line is its
// pieces one after the other.
std::vector<TLinePieces> LexLines(const QStringList& Lines);

// What a command may change of the meaning: nothing, or one member of one type.
struct TMeaningLicence {
  enum TKind : uint8_t {
    None,
    // The type gets one new field.
    AddField,
    // The member Name becomes NewName (its fields, its attributes).
    Rename,
    // The member Name goes, with its attributes.
    Remove,
    // The member Name may stand elsewhere among the type's members, the same field.
    Move,
  };
  TKind Kind = None;
  // The type the command ran on, as its name path ("TOuter.TInner").
  QString ClassPath;
  QString Name;
  QString NewName;
};

// One field of a record or object.
struct TMeaningField {
  QString Name;
  // The type's tokens, lower case, a blank between two words (an initializer after "=" included).
  QString Type;
  // The attributes before it, each as its tokens ("[weak]", "[someattr(1)]").
  QStringList Attributes;
  // The conditional blocks the field stands in, outermost first.
  QString Conditions;
  // The variant of a variant part ("case Kind of 1"), empty for the fixed part.
  QString Variant;

  QString Describe() const;
  bool operator==(const TMeaningField&) const = default;
};

struct TMeaningType {
  // Name path, as ClassNamePath gives it.
  QString Path;
  // "record" or "object".
  QString Kind;
  std::vector<TMeaningField> Fields;
};

// One attribute: "owner|member|text" (owner: the name path of the type it stands in, empty
// outside types; member: the lower-case name of the declaration after it).
struct TMeaningAttribute {
  QString Owner;
  QString Member;
  QString Text;

  QString Key() const { return Owner.toLower() + u'|' + Member + u'|' + Text; }
  QString Describe() const;
};

struct TUnitMeaning {
  std::vector<TMeaningType> Types;
  std::vector<TMeaningAttribute> Attributes;
};

// A type of the model (not one of an include file): its name path, whether it is a record or
// object, its first and last line.
struct TMeaningTypeLines {
  QString Path;
  bool Layout = false;
  int First = 0;
  int Last = 0;
};
std::vector<TMeaningTypeLines> MeaningTypes(kyx::TCodeItem* Module);

// What of a unit the meaning check reads: the records and objects of these name paths (lower
// case), and the attributes on these lines (first and last, from 0).
struct TMeaningScope {
  QSet<QString> Paths;
  std::vector<std::pair<int, int>> Lines;
};

// The meaning of the unit Lines, with the model Module parsed from them (or its types): all of
// it, or what Scope names.
TUnitMeaning ReadMeaning(kyx::TCodeItem* Module, const QStringList& Lines);
TUnitMeaning ReadMeaning(const std::vector<TMeaningTypeLines>& Types, const QStringList& Lines,
                         const std::vector<TLinePieces>& Pieces, const TMeaningScope* Scope = nullptr);

// The first difference of After from Before that Licence does not allow ("record TFoo:
// field 2 ..."); empty when there is none.
QString CompareMeaning(const TUnitMeaning& Before, const TUnitMeaning& After, const TMeaningLicence& Licence);

}  // namespace kyx::test::editing_sweep
