// The line difference engine of the difference viewer: aligns two lists of text lines side by
// side, line n of the left output facing line n of the right output, each output line tagged
// with its kind. One greedy pass with a bounded lookahead, not a minimal edit script.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>

namespace kyx {

class TObject;
class TStrings;
class TStringList;

// The kind of an aligned output line, kept as the line's object.
enum TDiffLineKind : uint8_t {
  lkEqual,     // the two facing lines are equal
  lkChanged,   // the two facing lines differ
  lkDeleted,   // a line only the left text has (faced by a filler)
  lkInserted,  // a line only the right text has (faced by a filler)
  lkFiller,    // an empty placeholder facing a deleted or inserted line
};

// A line kind carried as the object of an output line, and back.
inline TObject* DiffLineKindAsObject(TDiffLineKind Kind) {
  return reinterpret_cast<TObject*>(static_cast<uintptr_t>(Kind));
}
inline TDiffLineKind ObjectAsDiffLineKind(const TObject* Object) {
  return static_cast<TDiffLineKind>(reinterpret_cast<uintptr_t>(Object));
}

// The five settings of the engine, handed to and from the dialogs by value.
struct TStringsDifferenceSettings {
  int EqualWindow = 5;
  int ResyncWindow = 15;
  bool IgnoreCase = false;
  bool IgnoreLeadBlanks = false;
  bool IgnoreTrailBlanks = false;
};

class TStringsDifference : public QObject {
  Q_OBJECT
  // How many consecutive lines must match for the texts to count as in step again (at least 1).
  Q_PROPERTY(int EqualWindow READ EqualWindow WRITE SetEqualWindow)
  Q_PROPERTY(bool IgnoreCase READ IgnoreCase WRITE SetIgnoreCase)
  Q_PROPERTY(bool IgnoreLeadBlanks READ IgnoreLeadBlanks WRITE SetIgnoreLeadBlanks)
  Q_PROPERTY(bool IgnoreTrailBlanks READ IgnoreTrailBlanks WRITE SetIgnoreTrailBlanks)
  // How many lines ahead the engine looks for a place to get in step again (at least 2).
  Q_PROPERTY(int ResyncWindow READ ResyncWindow WRITE SetResyncWindow)

public:
  // The owner becomes the QObject parent and frees the engine.
  explicit TStringsDifference(QObject* AOwner = nullptr);
  ~TStringsDifference() override;

  // Empties the two inputs and the two outputs.
  void Clear();
  // The input takes a copy of Lines.
  void SetLeft(const TStrings& Lines);
  void SetRight(const TStrings& Lines);

  // The inputs, for callers that fill them directly; Compute never changes them.
  TStringList& Left() const { return *FLeft; }
  TStringList& Right() const { return *FRight; }
  // The aligned outputs: equally long, each line's kind as its object (ObjectAsDiffLineKind).
  TStringList& LeftResult() const { return *FLeftResult; }
  TStringList& RightResult() const { return *FRightResult; }

  // Builds the outputs from the inputs.
  void Compute();
  // How many line comparisons the last Compute made, counted as the plain walk makes them:
  // each lookahead candidate checked line by line from its first line to the first difference.
  // (Over large windows the candidates whose first line differs are skipped, but still count
  // as the one comparison that rules them out.)
  int64_t LineComparisons() const { return FLineComparisons; }

  void GetSettings(TStringsDifferenceSettings& Settings) const;
  // Goes through the window setters, so their lower bounds apply.
  void SetSettings(const TStringsDifferenceSettings& Settings);

  int EqualWindow() const { return FEqualWindow; }
  void SetEqualWindow(int Value);
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool Value) { FIgnoreCase = Value; }
  bool IgnoreLeadBlanks() const { return FIgnoreLeadBlanks; }
  void SetIgnoreLeadBlanks(bool Value) { FIgnoreLeadBlanks = Value; }
  bool IgnoreTrailBlanks() const { return FIgnoreTrailBlanks; }
  void SetIgnoreTrailBlanks(bool Value) { FIgnoreTrailBlanks = Value; }
  int ResyncWindow() const { return FResyncWindow; }
  void SetResyncWindow(int Value);

private:
  std::unique_ptr<TStringList> FLeftResult;
  std::unique_ptr<TStringList> FRightResult;
  int FEqualWindow = 5;
  bool FIgnoreCase = false;
  bool FIgnoreLeadBlanks = false;
  bool FIgnoreTrailBlanks = false;
  int FResyncWindow = 15;
  std::unique_ptr<TStringList> FLeft;
  std::unique_ptr<TStringList> FRight;
  int64_t FLineComparisons = 0;
};

}  // namespace kyx
