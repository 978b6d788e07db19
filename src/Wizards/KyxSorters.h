// The class member sorter: rewrites the body of a class-like declaration (the lines between
// its heading and its closing line) so that its members come in a given order. Region blocks
// stay whole (or are sorted inside when the sorting options ask for it) and go to the top or
// the bottom of the body; visibility keywords and field section keywords ("var",
// "class var", "const" ...) are written wherever the new order needs them. The reformatting
// sorter also regenerates each member's declaration.
//
// The sorter only computes the new body; the module editor's rearranging replaces the lines.
// It never drops text: when a non-blank line of the body belongs to no member it writes, to no
// region block and is no keyword line it regenerates, when two written parts share a line, or
// when a written part holds only some of a conditional compilation block (or, for the reformatting
// sorter, a declaration it regenerates holds a directive or a comment), the sort is refused
// with EKvToolsException before anything is written.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Engine/CodeItems.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace kyx {

class TConditionalBlocks;
class TModuleEditor;
class TModuleItem;
class TPascalSortingOptions;
class TSourceRegion;

class TKyxCodeSorter;

// A sorter's creating function: what the sorter class stands for.
using TKyxCodeSorterClass = std::unique_ptr<TKyxCodeSorter> (*)(TCodeItem* Container, TList& MembersOrder,
                                                                TModuleEditor* Editor);

class TKyxCodeSorter : public TObject {
public:
  ~TKyxCodeSorter() override;

  // Creates the sorter of SorterClass over the container, the wanted member order and the
  // module editor (whose edit batch is open), lets it handle the container and returns the
  // new body, its lines joined with CR LF.
  static QString SortContainer(TKyxCodeSorterClass SorterClass, TCodeItem* Container, TList& MembersOrder,
                               TModuleEditor* Editor);

  // The lines of the new body written so far.
  const TStringList& Result() const { return FResult; }

protected:
  TKyxCodeSorter(TCodeItem* Container, TList& MembersOrder, TModuleEditor* Editor);

  // Gives the container its block information (from the line of its heading's end to its
  // closing line). Block information the container already has must be the same: a sort
  // refused before runs again with the same outcome.
  static void AssignContainerBlock(TCodeItem* Container);

  // Copies a region block whole: one empty line, then its lines unchanged.
  virtual void CopyRegion(TSourceRegion* Region);
  // The lines of the region, unchanged.
  void CopyRegionLines(TSourceRegion* Region);
  // Writes the members of the order that lie in the block First..Last (0-based, inclusive)
  // outside its sub-regions.
  virtual void HandleBlockMembers(int First, int Last, const std::vector<TSourceRegion*>& SubRegions) = 0;
  // The sorting options of the editor's language.
  const TPascalSortingOptions* SortingOptions() const;

  // The member at index Index of the order.
  TCodeItem* OrderedMember(int Index) const { return static_cast<TCodeItem*>(FMembersOrder.Get(Index)); }
  int OrderedCount() const { return FMembersOrder.Count(); }
  QString CodeLine(int LineNr) const;
  void AddLine(const QString& Line) { FResult.Add(Line); }
  // Replaces the last line written (there must be one).
  void SetLastLine(const QString& Line) { FResult.Put(FResult.Count() - 1, Line); }
  // Copies code lines First..Last unchanged and counts them as written.
  void CopyLines(int First, int Last);
  // Counts code lines First..Last as written without copying them (a regenerated text
  // stands for them); lines of conditional directives there count as dropped.
  void ReplaceLines(int First, int Last);
  // Counts line LineNr as dropped: a sort that writes it that way is refused.
  void DropLine(int LineNr);

  // Notes the place in the result where Member is written now.
  void NoteWritten(const TCodeItem* Member) { FWrittenAt[Member] = FResult.Count(); }
  // A hint directive after a property on its line ("deprecated;"), which the code model reads
  // as a field of its own: it is written with the property.
  bool IsPropertyHint(const TCodeItem* Member) const;

  TCodeItem* Container() const { return FContainer; }
  TModuleEditor* Editor() const { return FEditor; }
  TModuleItem* Module() const { return FModule; }

private:
  void HandleContainer();
  // Marks the visibility and section keyword lines of the body that the sorter writes anew
  // where the order needs them, and those it cannot (a keyword beside other text).
  void MarkKeywordLines();
  void HandleBlock(TSourceRegion* Root, int First, int Last);
  void HandleSubRegions(const std::vector<TSourceRegion*>& SubRegions);
  void HandleRegion(TSourceRegion* Region);
  // Whether a member of the order lies wholly in First..Last.
  bool HoldsOrderedMember(int First, int Last) const;
  // Puts the members of the default visibility first, its fields ahead of its other members:
  // the default visibility has no keyword, only the top of the body gives it, and there a field
  // cannot follow a method or property.
  void OrderDefaultVisibilityFirst();
  // Refuses to reorder the fields of a record that typed constants of the unit initialise: a
  // record constant names its fields in their declared order.
  void CheckRecordConstants() const;
  // Refuses the sort when a non-blank line of the body is not accounted for.
  void CheckBodyCovered() const;
  // Puts each field or method that a property reads or writes in front of the first property
  // of the order that uses it.
  void OrderAccessorsFirst();
  // Refuses the sort when a property was written above one of its accessors, or a method below
  // a member its parameter is named after (a region block can hold them apart).
  void CheckAccessorsAbove() const;
  // Puts each method in front of the first field or property of the order that one of its
  // parameters is named after: in the objfpc mode a parameter may not repeat the name of a
  // member declared above the method.
  void OrderMethodsAboveTheirParameterNames();
  // Whether Method has a parameter named after the field, property or event Member.
  bool HasParameterNamed(const TCodeItem* Method, const TCodeItem* Member) const;
  // The parameter names of a method, in lower case (read once).
  const QStringList& ParameterNames(const TCodeItem* Method) const;
  // The accessors among the container's members that Property names.
  std::vector<const TCodeItem*> Accessors(const TCodeItem* Property) const;
  // The visibility sections that hold comments and no member ("private" followed by
  // "{ Private declarations }"): each keyword line with its last comment line.
  void FindCommentSections();
  // Writes those of them that no region block took along, at the end of the body.
  void WriteCommentSections();
  [[noreturn]] static void IrregularRegions();

  TStrings* FCode = nullptr;
  TCodeItem* FContainer = nullptr;
  TModuleEditor* FEditor = nullptr;
  TList& FMembersOrder;
  TModuleItem* FModule = nullptr;
  TStringList FResult;
  // Per body line (from the line after the heading's end line): how often it was written,
  // whether it is a keyword line written anew, a dropped directive line, or a keyword line
  // beside other text (outside a copied region block).
  int FBodyFirst = 0;
  std::vector<int> FWritten;
  std::vector<bool> FKeyword;
  std::vector<bool> FDropped;
  std::vector<bool> FSharedKeyword;
  std::unique_ptr<TConditionalBlocks> FConditionals;
  std::vector<std::pair<int, int>> FCommentSections;
  std::map<const TCodeItem*, int> FWrittenAt;
  mutable std::map<const TCodeItem*, QStringList> FParameterNames;
};

class TKyxPascalSorter : public TKyxCodeSorter {
public:
  static std::unique_ptr<TKyxCodeSorter> CreateSorter(TCodeItem* Container, TList& MembersOrder, TModuleEditor* Editor);

protected:
  TKyxPascalSorter(TCodeItem* Container, TList& MembersOrder, TModuleEditor* Editor)
      : TKyxCodeSorter(Container, MembersOrder, Editor) {}

  // Copies the region, after the keywords its first member needs in the new place, then takes
  // the section state its last declaration leaves in effect.
  void CopyRegion(TSourceRegion* Region) override;
  void HandleBlockMembers(int First, int Last, const std::vector<TSourceRegion*>& SubRegions) override;
  // Writes one member: its lines from its start line (comments and attributes included) to
  // its end line, unchanged.
  virtual void CopyMember(TCodeItem* Member);

private:
  QString BaseIndent() const;
  // Starts a new section when Member cannot go on in the current one (another visibility, or
  // a field after a method or property): writes the visibility keyword, or for the default
  // visibility, which has none, warns in the message view.
  void StartSection(TCodeItem* Member);
  // Writes the section keyword a field needs ("class var", "const" ...) when it differs from
  // the current section.
  void EnterFieldSection(TCodeItem* Member);
  // The direct child of the container that holds line LineNr; nil for none or the container.
  TCodeItem* MemberAtLine(int LineNr) const;

  TCodeItemKind FCurMemberKind = ckField;
  TCodeSectionKind FCurSectionKind = cskVar;
  TVisibility FCurVisibility = scDefault;
};

class TKyxReformattingPascalSorter : public TKyxPascalSorter {
public:
  static std::unique_ptr<TKyxCodeSorter> CreateSorter(TCodeItem* Container, TList& MembersOrder, TModuleEditor* Editor);

protected:
  TKyxReformattingPascalSorter(TCodeItem* Container, TList& MembersOrder, TModuleEditor* Editor)
      : TKyxPascalSorter(Container, MembersOrder, Editor) {}

  // Writes the member's prolog lines unchanged, then its declaration as the module editor
  // generates it at the container's indentation plus the block indentation, wrapped.
  void CopyMember(TCodeItem* Member) override;
};

// Installs the plain and the reformatting Pascal sorter as the editing hooks that the module
// editor's rearranging calls; the finalisation takes them away again.
void InitializeKyxSorters();
void FinalizeKyxSorters();

}  // namespace kyx
