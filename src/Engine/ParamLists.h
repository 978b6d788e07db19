// Parameter lists: the formal parameters of a routine, procedural type or array property,
// parsed from their declaration text and written back to it.
//
// Code items keep their parameters as plain text ("A, B: Integer; var S: string"). Whatever
// needs to compare two lists, build a call, list the parameter types, rename a parameter or
// rewrite the list parses that text into a TParamList of TParam objects. The free routines at
// the end do one such step for a parameter text in one call.
//
// Signatures: a parameter's signature is its type's signature code (DataTypeSign), so that
// equivalent spellings of a type compare equal; "&" stands for an untyped parameter. A list's
// signature is "+" followed by its parameters' signatures joined by "+" ("+I+S"; an empty
// list gives "+"). Exact signatures add "=" and the default value of optional parameters.
#pragma once

#include "Engine/TextPool.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

class TPascalTokenizer;

enum TParamSpecifier : uint8_t { psValue, psConst, psVar, psOut, psRef, psParams, psThis };
using TParamSpecifiers = TSet<TParamSpecifier, 8>;
// The specifiers of the Pascal language.
inline constexpr TParamSpecifiers PascalParamSpecs{psValue, psConst, psVar, psOut};
// Stands before every parameter signature of a list signature.
inline constexpr QStringView ParamSignDivider = u"+";

// An illegal parameter list or default value. Descends from the silent abort: uncaught, it
// ends the current operation without a message; callers that want to show it catch it.
KYX_EXCEPTION_CLASS(EParamListError, EAbort)

// One formal parameter.
class TParam : public TObject {
public:
  ~TParam() override;

  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = InternText(Value); }
  TParamSpecifier Specifier() const { return FSpecifier; }
  void SetSpecifier(TParamSpecifier Value) { FSpecifier = Value; }
  // Empty for an untyped parameter.
  const QString& TypeName() const { return FTypeName; }
  void SetTypeName(const QString& Value) { FTypeName = InternText(Value); }
  // Empty when the parameter has none.
  const QString& DefaultValue() const { return FDefaultValue; }
  bool IsOptional() const { return !FDefaultValue.isEmpty(); }
  QString Signature() const { return GetSignature(); }
  QString ExactSignature() const { return GetExactSignature(); }

  // The signature of the type; specifier and name play no part.
  virtual QString GetSignature() const = 0;
  virtual TSourceLanguageKind Language() const = 0;
  // Checks Value (CheckValidDefaultValue) and stores it trimmed of surrounding blanks.
  virtual void SetDefaultValue(const QString& Value);
  // What a call passes for this parameter: its name.
  virtual QString CallText() const { return FName; }
  // Names compare without regard to case.
  virtual bool SameName(const QString& AName) const;
  virtual bool SupportsDefaultValue() const { return true; }
  // The parameter's declaration text.
  virtual QString Text() const = 0;

  // True for an empty or blank value, otherwise when the Pascal tokenizer reads the value to
  // its end without an error token.
  static bool IsValidDefaultValue(const QString& Value);
  // Raises EParamListError "Illegal default value: <Value>" for a value that is not valid.
  static void CheckValidDefaultValue(const QString& Value);

  // Same specifier and type names that hold the same tokens (white space and the case of
  // ASCII letters ignored).
  bool EqualType(const TParam& P) const;
  // The signature, followed by "=" and the default value when there is one.
  QString GetExactSignature() const;

protected:
  TParam() = default;

private:
  QString FName;
  TParamSpecifier FSpecifier = psValue;
  QString FTypeName;
  QString FDefaultValue;
};

// A parameter of the Pascal language.
class TPascalParam : public TParam {
public:
  TPascalParam() = default;
  // The type name ("&" when untyped) with its white space compressed, mapped to the Pascal
  // signature code of that type.
  QString GetSignature() const override;
  TSourceLanguageKind Language() const override { return lanPascal; }
  // "[specifier ]name[: type[ = default]]".
  QString Text() const override;
};

// The parameters of one declaration, in one language; owns its parameters.
class TParamList : public TObject {
public:
  // An undefined language becomes Pascal.
  explicit TParamList(TSourceLanguageKind ALanguage = lanPascal);
  ~TParamList() override;

  // Removes all parameters and resets HasAttributes.
  void Clear();

  // A new parameter of the list's language at the end, or at Index (0 .. Count); the default
  // value goes through SetDefaultValue, so an illegal one raises EParamListError and nothing
  // is added. Returns the new parameter, owned by the list.
  TParam* AddParam(TParamSpecifier Specifier, const QString& AName, const QString& ATypeName,
                   const QString& ADefaultValue = QString());
  TParam* InsertParam(int Index, TParamSpecifier Specifier, const QString& AName, const QString& ATypeName,
                      const QString& ADefaultValue = QString());
  // Inserts an existing parameter (Index 0 .. Count), which the list then owns.
  void Insert(int Index, std::unique_ptr<TParam> P);
  // Adds a copy of every parameter of Source, in order (Source may be this list).
  void AppendParams(const TParamList& Source);
  void Delete(int Index);

  int Count() const { return static_cast<int>(FParams.size()); }
  // EListError "List index out of bounds (<n>)" outside 0 .. Count - 1.
  TParam* Params(int Index) const;
  // nullptr for an empty list.
  TParam* First() const;
  TParam* Last() const;
  bool HasAttributes() const { return FHasAttributes; }
  TSourceLanguageKind Language() const { return FLanguage; }

  // The first parameter whose SameName holds; Index is -1 when there is none.
  bool Find(const QString& AName, int& Index) const;
  bool Contains(const QString& AName) const;
  // Index of the first parameter with a default value, or Count when none has one.
  int FirstOptionalParamIndex() const;

  // The call texts, or the type names (an untyped parameter gives an empty piece), of the
  // parameters from StartPos up to but not including EndPos, joined with ", ".
  QString BuildCallList() const { return BuildCallList(0, Count()); }
  QString BuildCallList(int StartPos, int EndPos) const;
  QString BuildTypeList() const { return BuildTypeList(0, Count()); }
  QString BuildTypeList(int StartPos, int EndPos) const;

  QString Signature() const;
  QString ExactSignature() const;

  // The index after StartPos of the first parameter that is optional or whose type is not
  // equal (TParam::EqualType) to that of the parameter at StartPos, or Count.
  int NextUnequalType(int StartPos) const;

  // The declaration text: consecutive parameters of equal specifier and type share one
  // declaration; a parameter with a default value stands alone; attributes are not written.
  QString Text() const;
  // Parses Value into the list (EParamListError for an illegal list; the list then stays as
  // it was).
  void SetText(const QString& Value);

  // Raises EParamListError "Cannot reformat parameter list containing Attributes" when the
  // parsed text held attributes, which Text would drop.
  void CheckReformatAttributes() const;

private:
  friend class TParamParser;

  bool FHasAttributes = false;
  TSourceLanguageKind FLanguage;
  std::vector<std::unique_ptr<TParam>> FParams;
};

// Fills a parameter list (not owned) from a parameter text.
class TParamParser : public TObject {
public:
  explicit TParamParser(TParamList* AParamList) : FParamList(AParamList) {}
  ~TParamParser() override;
  virtual void BuildParamList(const QString& Parameters) = 0;

protected:
  // Raises EParamListError "Illegal parameter list:" + CR + the whole input; Msg is not used.
  [[noreturn]] void BadFormat(const QString& Msg) const;
  void SetHasAttributes() { FParamList->FHasAttributes = true; }

  QString FInput;
  TParamList* FParamList;
};

// Reads a Pascal parameter text: groups of names with an optional specifier, type and
// default value, separated by ";"; attributes in brackets are skipped (and noted in the
// list's HasAttributes).
class TPascalParamParser : public TParamParser {
public:
  explicit TPascalParamParser(TParamList* AParamList);
  ~TPascalParamParser() override;
  void BuildParamList(const QString& Parameters) override;

private:
  // Adds the buffered names with the group's specifier and the type text that ends at column
  // EndPos of the current line, then starts a new group.
  void FlushParams(int EndPos);
  // The text from the mark to column EndPos of the current line, trimmed. A type part that
  // runs over several lines is joined with one blank between the trimmed lines.
  QString TypeText(int EndPos) const;
  void SkipAttribute();

  TParamSpecifier FCurSpec = psValue;
  bool FInType = false;
  int32_t FMarkPos = 1;
  int FMarkLine = 0;  // the line (LineNr) of FMarkPos
  QStringList FParamBuf;
  std::unique_ptr<TPascalTokenizer> FTokenizer;
};

// The keyword of a specifier: empty for psValue, "const", "var", "out", "ref", "params",
// "this".
QString ParamSpecifierStr(TParamSpecifier Specifier);
// The first specifier whose keyword equals Value exactly (case-sensitive); psValue when none.
TParamSpecifier StrToParamSpecifier(QStringView Value);

// A new, empty parameter of the language (Pascal for an undefined one).
std::unique_ptr<TParam> CreateParamL(TSourceLanguageKind L);
// A new list parsed from Parameters; EParamListError for an illegal list.
std::unique_ptr<TParamList> CreateParamListL(const QString& Parameters, TSourceLanguageKind Language);

// The one-call routines. None raises for a text that does not parse: they fall back as noted.
// "+" for a blank text; else the list's signature; "+" and the raw text when it does not parse.
QString ParamSignatureL(const QString& Parameters, TSourceLanguageKind Language);
// "+" for a blank text; else the list's exact signature; the raw text when it does not parse.
QString ExactParamSignatureL(const QString& Parameters, TSourceLanguageKind Language);
// Empty for a blank text; else the call list; the raw text when it does not parse.
QString CallParametersL(const QString& Parameters, TSourceLanguageKind Language);
// Empty for a blank text; else the type list; the raw text when it does not parse.
QString ParamTypeListL(const QString& Parameters, TSourceLanguageKind Language);

// The text with the default values of its parameters taken out ("A: Integer; B: string" of
// "A: Integer; B: string = 'x'"); everything else stays as written.
QString ParamsWithoutDefaults(const QString& Parameters);

// True when both texts, trimmed, are identical, or when both are non-empty and their
// written-out lists are equal without regard to case. Parse errors reach the caller.
bool EqualParamListsL(const QString& Params1, const QString& Params2, TSourceLanguageKind Language);

// Checks a parameter text typed by the user (Pascal, or an undefined language).
void CheckParameterList(QString& Params, TSourceLanguageKind Language);
// A text ending with ";" brings the question "Remove illegal final ";" from parameter list?"
// through the message bus (yes, without an answerer): yes removes it, no keeps it, cancel
// raises the silent abort. The text is then parsed once: EParamListError when illegal.
void CheckPascalParameterList(QString& Params);

}  // namespace kyx
