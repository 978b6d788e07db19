// The explorer frame's member list: virtual rows, drawing, the info tip, type-ahead, the sort
// order menu and the selected members.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Common/Kyx.ImagesConst.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ASListView.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Explorer/ExplorerActions.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"

#include <QApplication>
#include <algorithm>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace kyx {

namespace {

// Word-wraps Text at Width characters: breaks at the last blank before the limit, or hard
// within a word longer than the limit.
QString WrapAt(const QString& Text, int Width) {
  QStringList Lines;
  QString Rest = Text;
  // Width must be above zero, because a hard break at 0 would cut nothing and the loop would not
  // end. With Width 5, "ab cdefgh" first gives "ab" at the blank, then "cdefgh" is cut hard into
  // "cdefg" and "h".
  while (Rest.size() > Width) {
    // The search starts at index Width itself, so a blank right after Width characters still
    // counts. It yields -1 without a blank and 0 for a leading one; both take the hard break,
    // since a cut at 0 would add an empty line.
    int Break = Rest.lastIndexOf(u' ', Width);
    if (Break <= 0) Break = Width;
    Lines << Rest.left(Break);
    Rest = Rest.mid(Break).trimmed();
  }
  Lines << Rest;
  return Lines.join(u'\n');
}

// Matches only the form with one blank inside. MemberInfoTip strips it from both texts it
// compares, so an empty parameter list in just one of them makes no difference.
QString WithoutEmptyParentheses(QString Text) { return Text.remove(QStringLiteral("( )")); }

}  // namespace

// Focus in a descendant counts too, which matters for the member list with its inner views. A null
// W or no focused widget gives false.
bool WidgetHasFocus(const QWidget* W) {
  const QWidget* Focus = QApplication::focusWidget();
  return W && Focus && (Focus == W || W->isAncestorOf(Focus));
}

// The tip stays empty when the row already says everything: its text fits and the declaration ends
// with it. Only the end is compared, as a declaration such as "property Size: Integer" may start
// with words that the row "Size: Integer" leaves out.
QString MemberInfoTip(const QString& RowText, bool TextFits, const QString& Declaration) {
  if (TextFits && WithoutEmptyParentheses(Declaration).endsWith(WithoutEmptyParentheses(RowText), Qt::CaseInsensitive))
    return QString();
  return WrapAt(Declaration, 82);
}

// Looks at row Start first, ignoring case, and visits each row at most once. For Add, Bar, Apply
// and Start 1, "a" finds row 2; "ad" passes rows 1 and 2 and finds row 0 with Wrap, or gives -1
// without it. Start may equal Count, which wraps or fails at once.
int FindRowByPrefix(const QStringList& Names, const QString& Text, int Start, bool Wrap) {
  const int Count = int(Names.size());
  if (Count == 0 || Text.isEmpty()) return -1;
  int I = std::clamp(Start, 0, Count);
  for (int Seen = 0; Seen < Count; ++Seen, ++I) {
    if (I >= Count) {
      if (!Wrap) return -1;
      I = 0;
    }
    if (Names[I].startsWith(Text, Qt::CaseInsensitive)) return I;
  }
  return -1;
}

// --- rows -----------------------------------------------------------------------------------

void TKvExplorerForm::DetailsListData(TListItem* Item) {
  if (!Item) return;
  const int Index = Item->Index();
  // The control asks for rows by index, and its row count can differ from that of FDetails. Such a
  // row gets a placeholder instead of an access out of range.
  if (Index < 0 || Index >= FDetails->Count()) {
    Item->SetCaption(QStringLiteral("out of sync"));
    return;
  }
  const TCacheItem* Row = FDetails->Rows(Index);
  Item->SetCaption(Row->Text);
  Item->SetStateIndex(Row->VisIndex);
  Item->SetImageIndex(Row->InfoIndex);
  // The base is -1 without image columns, 1 with three and 0 otherwise; nesting adds to it. With
  // three columns, a row nested at level 2 gets 1 + 2 = 3, or 1 + 1 = 2 when the option for
  // nesting levels is off.
  int Indent = FVisibleImages == 0 ? -1 : FVisibleImages == 3 ? 1 : 0;
  if (Row->Nested) Indent += JarnexOptions()->ShowNestingLevel() && Row->NestingLevel > 0 ? Row->NestingLevel : 1;
  Item->SetIndent(Indent);
}

// Gives the rows as plain text, with one ">" for each nesting level. A nested row whose level is 0
// still gets one, so that it differs from a row that isn't nested.
QStringList TKvExplorerForm::DetailsRows() const {
  QStringList Result;
  for (int I = 0; I < FDetails->Count(); ++I) {
    const TCacheItem* Row = FDetails->Rows(I);
    Result << QString(Row->Nested ? std::max(1, Row->NestingLevel) : 0, u'>') + Row->Text;
  }
  return Result;
}

void TKvExplorerForm::DrawDetailsItem(TListItem* Item, bool Selected, bool Focused, TListItemCanvas& Canvas) {
  if (!Canvas.Painter || !Item) return;
  QPainter& P = *Canvas.Painter;
  TJarnexOptions* O = JarnexOptions();
  const bool Styled = TKyxStyle::IsStyled();
  const int Index = Item->Index();
  const TCacheItem* Row = Index >= 0 && Index < FDetails->Count() ? FDetails->Rows(Index) : nullptr;
  TColor Back = Styled ? GetStyleColor(scListView) : clWindow;
  TColor Fore = Styled ? GetStyleFontColor(sfListItemTextNormal) : clWindowText;
  // Own row colors apply only without a style. The first match wins, so a rearrange mode hides the
  // container and favorite colors, and a selection further down replaces them all. The comparison
  // with ckCustom relies on the order of the enumeration.
  if (!Styled && FCurContent > ckCustom && Row) {
    if (FRearrangeMode == xrmInterface)
      Back = O->RearrangeColor();
    else if (FRearrangeMode == xrmImplementation)
      Back = O->RearrangeImplColor();
    else if (Row->Item && IsContainerKind(Row->Item->Kind()))
      Back = O->ContainerColor();
    else if (Row->IsFavorite)
      Back = O->FavoriteColor();
  }
  const bool ListFocused = WidgetHasFocus(FDetailsList);
  if (Selected) {
    if (ListFocused) {
      Back = MapSystemColor(clHighlight);
      Fore = MapSystemColor(clHighlightText);
    } else if (Styled) {
      Back = Row && Row->IsFavorite ? MapSystemColor(clBtnHighlight) : MapSystemColor(clBtnFace);
      Fore = MapSystemColor(clBtnText);
    } else {
      Back = Row && Row->IsFavorite ? O->SelectedFavoriteColor() : O->UnfocusedSelectionColor();
      Fore = clBtnText;
    }
  }
  const QRect R = Canvas.Rect;
  P.fillRect(R, ColorToQColor(Back));
  P.setPen(ColorToQColor(Fore));
  int X = R.left() + 1;
  if (!Row) {
    P.drawText(R.adjusted(X - R.left(), 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Member not available"));
    return;
  }
  TCustomImageList* Images = FLocalImages ? FLocalImages : KyxImages;
  const int Step = Images ? Images->Width() + 1 : 17;
  // X moves on by one column even when no image is drawn, so the columns and the text stay aligned
  // between rows. The lambda captures by reference and therefore advances the X used below.
  const auto DrawImage = [&](int Image, bool Draw, bool Overlay) {
    if (Draw && Images && Image >= 0) {
      const int Y = R.top() + (R.height() - Images->Height()) / 2;
      Images->Draw(P, X, Y, Image);
      if (Overlay) {
        const int OverlayImage = Images->OverlayImage(1);
        if (OverlayImage >= 0) Images->Draw(P, X, Y, OverlayImage);
      }
    }
    X += Step;
  };
  const TDetailsDisplayOptions D = O->DetailsDisplayOptions();
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  TClassifierKind* Classifier = L ? L->ClassifierKind(FCurContent) : nullptr;
  const bool SupportsVisibility = Classifier && Classifier->SupportsVisibility();
  const bool PascalModule = FCurContent == ckModule && L && L->LanguageKind() == lanPascal;
  if (PascalModule) {
    if (D.Contains(ddShowType)) DrawImage(Row->KindImage, Row->KindImage != KYXIMG_NESTED_PROCEDURE, Row->IsFavorite);
    if (D.Contains(ddShowProcVisibility)) DrawImage(Row->VisIndex, true, false);
  } else if (FVisibleImages > 0) {
    if (D.Contains(ddShowType))
      DrawImage(Row->KindImage, !(Row->KindImage == KYXIMG_NESTED_PROCEDURE && D.Contains(ddShowInfo)), Row->IsFavorite);
    if (D.Contains(ddShowVisibility) && SupportsVisibility) DrawImage(Row->VisIndex, true, false);
    if (D.Contains(ddShowInfo) && IsClassKindKind(FCurContent)) DrawImage(Row->InfoIndex, true, false);
  }
  X += 1;
  // Nested text is shifted by whole image columns: with images 16 wide, Step is 17 and level 2
  // moves the text by 34. Without the option, or at level 0, the shift is one Step.
  if (Row->Nested) X += O->ShowNestingLevel() && Row->NestingLevel > 0 ? Row->NestingLevel * Step : Step;
  const QRect TextRect(X, R.top(), R.right() - X, R.height());
  P.drawText(TextRect, Qt::AlignVCenter | Qt::TextSingleLine, Row->Text);
  if (Focused && ListFocused) {
    P.setPen(QPen(ColorToQColor(Fore), 1, Qt::DotLine));
    P.drawRect(QRect(X - 2, R.top(), R.right() - X + 1, R.height() - 1));
  }
}

QString TKvExplorerForm::DetailsListInfoTip(int Row, bool TextFits) const {
  if (Row < 0 || Row >= FDetails->Count()) return QString();
  const TCacheItem* R = FDetails->Rows(Row);
  if (!R->Item) return QString();
  return MemberInfoTip(R->Text, TextFits, R->Item->Declaration());
}

int TKvExplorerForm::DetailsListDataFind(const QString& Text, int Start, bool Wrap) const {
  QStringList Names;
  Names.reserve(FDetails->Count());
  // Type-ahead matches the Name of a row, not the Text it displays.
  for (int I = 0; I < FDetails->Count(); ++I) Names << FDetails->Rows(I)->Name;
  return FindRowByPrefix(Names, Text, Start, Wrap);
}

// --- image columns --------------------------------------------------------------------------

void TKvExplorerForm::UpdateVisibleImages() {
  // Counts the image columns for the current content, from 0 to 3. DetailsListData takes the base
  // indent from this count, and drawing skips the columns of non-module contents when it is 0, so
  // it must be renewed when the content or the display options change.
  const TDetailsDisplayOptions D = JarnexOptions()->DetailsDisplayOptions();
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  int Count = 0;
  if (FCurContent == ckError || (FCurContent == ckCustom && FCurCustomKind == xckSearchResults)) {
    Count = D.Contains(ddShowType) ? 1 : 0;
  } else if (FCurContent == ckCustom) {
    Count = 0;
  } else if (FCurContent == ckModule && L && L->LanguageKind() == lanPascal) {
    Count = (D.Contains(ddShowType) ? 1 : 0) + (D.Contains(ddShowProcVisibility) ? 1 : 0);
  } else {
    TClassifierKind* Classifier = L ? L->ClassifierKind(FCurContent) : nullptr;
    Count = (D.Contains(ddShowType) ? 1 : 0) +
            (D.Contains(ddShowVisibility) && Classifier && Classifier->SupportsVisibility() ? 1 : 0) +
            (D.Contains(ddShowInfo) && IsClassKindKind(FCurContent) ? 1 : 0);
  }
  FVisibleImages = Count;
}

void TKvExplorerForm::UpdateDetailsImageLists() {
  // The count comes first, because it decides below whether the list gets images at all.
  UpdateVisibleImages();
  TCustomImageList* Images = FLocalImages ? FLocalImages : KyxImages;
  if (!Images) return;
  FDetailsList->BeginUpdate();
  FDetailsList->SetSmallImages(FVisibleImages > 0 ? Images : nullptr);
  FDetailsList->EndUpdate();
}

// --- sort order -----------------------------------------------------------------------------

void TKvExplorerForm::ChangeSortMode(TMemberOrder Order) { JarnexOptions()->SetDetailsSortMode(Order); }

void TKvExplorerForm::SortOrderItemClicked(QAction* Item) {
  if (Item) ChangeSortMode(static_cast<TMemberOrder>(Item->data().toInt()));
}

// Each action carries its order as an integer in its data, the same value SortOrderItemClicked
// casts back. Comparing it with the current option leaves just the matching entries checked.
void TKvExplorerForm::DetailsSortingItemClick() {
  const int Current = int(JarnexOptions()->DetailsSortMode());
  for (QAction* Item : FMembersOrderByPopup->actions()) Item->setChecked(Item->data().toInt() == Current);
}

// --- selection ------------------------------------------------------------------------------

void TKvExplorerForm::SelectAllActionExecute() {
  FDetailsList->BeginUpdate();
  FDetailsList->SelectAll();
  FDetailsList->EndUpdate();
}

std::vector<TCodeItem*> TKvExplorerForm::GetSelectedMembers(TMemberSelectionMode Mode, bool ExceptOnError) const {
  std::vector<TCodeItem*> Result;
  const bool Search = FCurContent == ckCustom && FCurCustomKind == xckSearchResults;
  // Search results have no common container, so they yield members only to callers that pass a
  // mode other than msmDefault.
  if (!IsContainerKind(FCurContent) && !(Search && Mode != msmDefault)) return Result;
  static constexpr TCodeItems SingleParentKinds = DelegateKinds + TCodeItems{ckUnhandledType, ckProcedure, ckField,
                                                                             ckMethod, ckProperty, ckEvent, ckResClause};
  TCodeItem* Parent = nullptr;
  bool HaveParent = false;
  // Selection is read from the list and the item from FDetails, by the same index. The smaller
  // count keeps both accesses in range when the two differ.
  const int Count = std::min(FDetails->Count(), FDetailsList->Items().Count());
  for (int I = 0; I < Count; ++I) {
    if (!FDetailsList->Items().Item(I)->Selected()) continue;
    TCodeItem* Item = FDetails->CodeItems(I);
    if (!Item) continue;
    if (Search && Mode == msmSingleParentMembers) {
      if (!SingleParentKinds.Contains(Item->Kind())) continue;
      // The first suitable member sets the parent for the rest; a flag records this because the
      // parent itself may be null. With x of A, y of B and z of A selected, the result is x and z,
      // or an exception if ExceptOnError is set.
      if (!HaveParent) {
        Parent = Item->Parent();
        HaveParent = true;
      } else if (Item->Parent() != Parent) {
        if (ExceptOnError)
          throw EKvToolsException(QStringLiteral("Operation not allowed for members in different classifiers"));
        continue;
      }
    }
    Result.push_back(Item);
  }
  return Result;
}

}  // namespace kyx
