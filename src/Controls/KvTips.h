// The tips of the day: one tip at a time, read from the text resource "KV_TIPS" and from the
// two-part hints of the explorer's commands. The settings store keeps the published
// properties; the explorer shows the current tip in its tips panel and in the message view.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ImgList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

namespace kyx {

class TActionList;
class TTextStream;

// One tip: its text (real line breaks) and its picture, an index into Images (-1: none).
class TTipDetails : public TObject {
public:
  TTipDetails(const QString& ATip, int AImageIndex, TCustomImageList* AImages);
  ~TTipDetails() override;

  int ImageIndex() const { return FImageIndex; }
  QString Tip() const { return FTip; }
  // The image list the picture index refers to (not owned; nullptr when none or gone).
  TCustomImageList* Images() const { return FImages; }

private:
  int FImageIndex;
  QString FTip;
  QPointer<TCustomImageList> FImages;
};

class TTipsStore : public QObject, public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool MessageTip READ MessageTip WRITE SetMessageTip)
  Q_PROPERTY(int SaveCurrent READ SaveCurrent WRITE SetSaveCurrent)
  Q_PROPERTY(bool TipsAtStartup READ TipsAtStartup WRITE SetTipsAtStartup)
public:
  // An empty store; TipsStore() makes the process-wide one and loads "KV_TIPS" into it.
  TTipsStore();
  ~TTipsStore() override;

  const char* ClassName() const override { return "TTipsStore"; }

  // The name of the shipped tips resource.
  static const QString KTipsResource;

  // Replaces all tips with those of the named text resource. A missing resource raises
  // EResNotFound and leaves the store empty.
  void LoadFromResource(const QString& ResourceName);
  // Replaces all tips with those of the stream's lines: comments (";") and lines without "="
  // add nothing; the text after the first "=" is the tip, optionally starting with
  // "[IMG=n,IMAGES=MODEL]" options. Current goes back to 0.
  void LoadFromStream(TTextStream& Stream);
  // Appends one tip per action of the list whose hint starts with "@": "Feature: " and the
  // hint, its header and details made a sentence and a paragraph, with the action's picture.
  // Then a saved index that has become valid and lies beyond Current is taken.
  void AppendActionTips(TActionList* ActionList);

  // Moves Current one step with wrap-around and returns it; on an empty store nothing moves.
  int Next();
  int Previous();
  // The index Next and Previous would move to, without moving.
  int FindNext() const;
  int FindPrevious() const;

  int Count() const { return int(FTips.size()); }
  const TTipDetails* Tips(int Index) const { return FTips.at(size_t(Index)).get(); }
  // The text of the current tip; empty when Current is not a tip.
  QString CurrentTip() const;
  // The current tip; nullptr when Current is not a tip.
  const TTipDetails* CurrentDetails() const;

  int Current() const { return FCurrent; }
  // Clamped to 0..Count - 1 (a value of 0 or less, or any value on an empty store, gives 0).
  void SetCurrent(int Value);

  bool MessageTip() const { return FMessageTip; }
  void SetMessageTip(bool Value) { FMessageTip = Value; }
  // Reading gives Current; writing stores the index that AppendActionTips restores.
  int SaveCurrent() const { return FCurrent; }
  void SetSaveCurrent(int Value) { FSaveCurrent = Value; }
  bool TipsAtStartup() const { return FTipsAtStartup; }
  void SetTipsAtStartup(bool Value) { FTipsAtStartup = Value; }

private:
  void AddTip(const QString& Line);

  int FCurrent = 0;
  bool FMessageTip = true;
  int FSaveCurrent = 0;
  bool FTipsAtStartup = true;
  std::vector<std::unique_ptr<TTipDetails>> FTips;
};

// The process-wide store, created on first use with the tips of "KV_TIPS" (none when the
// resource is missing or unreadable).
TTipsStore& TipsStore();
// Shutdown: frees the store.
void FinalizeTipsStore();

}  // namespace kyx
