// Published-property persistence: the published properties of an object as text, and the
// services built on it: saving an object to an open registry key (one string value per
// property), loading it back, and copying like-named properties between objects. The text
// forms here are the storage format of every settings object of the system.
//
// Text forms (TObjectAccess::Values):
//   integer       decimal; read: decimal or hexadecimal with "$" (or "0x")
//   char          the one character; read: the first character, code 0 for an empty text
//   enumeration   the member's identifier ("True", "scPublic"); read without regard to case;
//                 a name that is no member leaves the property unchanged, without error
//   float         FloatToSettingsText (the user's locale); read: TryTextToFloat
//   strings       unchanged
//   set           "[" identifiers of the members present in ordinal order, joined by ","
//                 "]"; "[]" when empty; read: GetStringAsSet
//   64-bit int    decimal
//   class         the object's address in decimal (read only; CopyProperties copies the
//                 reference itself)
//   method        empty; writing raises EObjectAccessError "Set TTypeKind::tkMethod"
// A failure while writing a value goes to DoError: the user is told through the message bus
// (TErrorDialogMessage) and the property keeps its value.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Windows/Registry.h"

#include <QString>
#include <functional>
#include <vector>

namespace kyx {

KYX_EXCEPTION_CLASS(EObjectAccessError, Exception)

// The property kinds listed unless a filter is given.
inline constexpr TTypeKinds StandardPropFilter{TTypeKind::tkInteger, TTypeKind::tkChar,    TTypeKind::tkEnumeration, TTypeKind::tkFloat,
                                               TTypeKind::tkString,  TTypeKind::tkSet,     TTypeKind::tkWChar,       TTypeKind::tkLString,
                                               TTypeKind::tkWString, TTypeKind::tkInt64,   TTypeKind::tkUString};

class TObjectAccess;
// A handler for conversion errors in place of the default report.
using TObjectAccessErrorEvent =
    std::function<void(TObjectAccess* Sender, Exception& E, const QString& PropName, const QString& PropValue)>;

// The published properties of one object, sorted by name, read and written as text.
class TObjectAccess : public TObject {
public:
  TObjectAccess();
  explicit TObjectAccess(TPublishedRef AObj, TTypeKinds AFilter = StandardPropFilter);
  ~TObjectAccess() override;

  const TPublishedRef& Obj() const { return FObj; }
  // Sets the object and lists its properties whose kind is in Filter, sorted by name
  // (without regard to case). A null object gives an empty list.
  void SetObj(TPublishedRef Value);
  TTypeKinds Filter() const { return FFilter; }
  void SetFilter(TTypeKinds Value);

  int Count() const { return FCount; }
  const TPropInfo* Items(int Index) const;
  QString Names(int Index) const { return Items(Index)->Name(); }
  TTypeKind TypeKinds(int Index) const { return Items(Index)->Kind(); }
  // The text form of the property. A kind outside the table raises EAssertionFailed.
  QString Values(int Index) const;
  // Parses Value into the property; every failure goes to DoError and leaves the property as
  // it was. A property without a writer accepts only its current text (a change that
  // changes nothing); any other text is an error.
  void SetValues(int Index, const QString& Value);
  // The first property whose name equals Name without regard to case.
  bool FindProperty(const QString& Name, int& Index) const;

  bool IsReadProp(int Index) const { return Items(Index)->HasReader(); }
  bool IsWriteProp(int Index) const { return Items(Index)->HasWriter(); }
  bool IsReadWriteProp(int Index) const { return IsReadProp(Index) && IsWriteProp(Index); }
  // Whether the property is to be stored for the object.
  bool IsStoredProp(int Index) const { return Items(Index)->IsStored(FObj); }

  // The unit that declares the object's class, when its class names one.
  const QString& ModuleName() const { return FModuleName; }
  bool UseIntIdents() const { return FUseIntIdents; }
  void SetUseIntIdents(bool Value) { FUseIntIdents = Value; }

  // OnError when assigned; otherwise the message becomes "<message>\r<value> is not a valid
  // value for <property>" and is reported through TErrorDialogMessage.
  virtual void DoError(Exception& E, const QString& PropName, const QString& PropValue);

  TObjectAccessErrorEvent OnError;

private:
  void Rebuild();

  int FCount = 0;
  TTypeKinds FFilter = StandardPropFilter;
  std::vector<const TPropInfo*> FItems;
  TPublishedRef FObj;
  QString FModuleName;
  bool FUseIntIdents = false;
};

// Writes every property of the standard filter that has a reader and a writer and is stored,
// in name order, as a string value named after it into R's open key. Nothing else is written
// or deleted. Registry errors reach the caller.
void SaveInstanceToRegistry(TPublishedRef Instance, TRegistry& R);
// Reads the string value of each property of the standard filter, in name order, from R's
// open key and assigns it. A missing value, a value of another type and a value that cannot
// be read are skipped; conversion errors are reported (DoError) and the next property follows.
void LoadInstanceFromRegistry(TPublishedRef Instance, TRegistry& R);
// For each property of Target in Filter that has a writer, in Target's declaration order:
// the readable property of Source with the same name (without regard to case) gives its
// text, which is written into Target. Object references (class kind on both sides) are
// copied as they are. Properties found on one side only are skipped.
void CopyProperties(TPublishedRef Source, TPublishedRef Target, TTypeKinds Filter);
// One property by name, through the standard filter; False when no such property is listed.
bool GetPropValue(TPublishedRef Instance, const QString& PropName, QString& PropValue);
bool SetPropValue(TPublishedRef Instance, const QString& PropName, const QString& PropValue);

// The set text of the low 32 members of a set held in 32 bits.
QString GetSetAsString(uint32_t Value, const TEnumInfo& EnumInfo);
// Parses set text: blanks and "[" at the start are skipped; then words follow, each ending at
// the end or at a blank, "," or "]", with any run of blanks, commas and "]" after it skipped.
// Words that name a member of an ordinal up to 31 are united into the result; others are
// ignored.
uint32_t GetStringAsSet(const TEnumInfo& EnumInfo, QStringView Value);

// Float text in Delphi's general form: up to 15 significant digits, no trailing zeros, no
// group separators, scientific ("1.5E-7", "1E20") when the value is below 0.0001 or has
// more than 15 integer digits; "NAN", "INF", "-INF". Settings objects write it with the
// decimal separator of the user's locale (QLocale()); the form state store invariantly.
QString FloatToSettingsText(double Value);
QString FloatToInvariantText(double Value);
// Reads float text written in either form: the writer's form first (the user's locale when
// LocaleFirst, else invariant), then the other form, then - for text from a locale with the
// other decimal separator - with its one "," or "." taken as the decimal separator. Blanks
// around the text are ignored.
bool TryTextToFloat(QStringView Text, bool LocaleFirst, double& Value);

}  // namespace kyx
