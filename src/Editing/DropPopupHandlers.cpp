/*
 * Settles which way a drop is carried out and hands back that option's value. SelectOption answers
 * empty and single lists itself; for longer ones BuildPopup copies the choices into FPopup,
 * PopupAtCursor asks, and ItemClick records the answer that SelectOption then reads.
 */
#include "Editing/DropPopupHandlers.h"

#include <QCoreApplication>

namespace kyx {

void AddDropOption(const QString& Caption, int Option, TDropHandlerOptions& Options) {
  AddDropOption(Caption, Option, true, Options);
}

void AddDropOption(const QString& Caption, int Option, bool Enabled, TDropHandlerOptions& Options) {
  Options.push_back({Option, Caption, Enabled});
}

bool TDropPopupHandler::SelectOption(const TDropHandlerOptions& Options, int& Option) {
  if (Options.empty()) return false;
  if (Options.size() == 1) {
    Option = Options.front().Option;
    return true;
  }
  // A fresh handler for each question, because nothing here sets FAccepted back to false once
  // ItemClick has run.
  TDropPopupHandler handler;
  handler.BuildPopup(Options);
  handler.PopupAtCursor();
  Option = handler.Option();
  return handler.Accepted();
}

void TDropPopupHandler::BuildPopup(const TDropHandlerOptions& Options) {
  FPopup.clear();
  for (const TDropHandlerOption& option : Options) FPopup.push_back({option.Option, option.Caption, option.Enabled});
}

void TDropPopupHandler::ItemClick(int Tag) {
  FOption = Tag;
  FAccepted = true;
}

void TDropPopupHandler::PopupAtCursor() {
  const TChoiceAnswer answer = TOptionChoiceDialogMessage::Execute(this, FPopup);
  // The click of the chosen entry is delivered with the pending events.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  // A disabled entry cannot be clicked, whatever the menu answered.
  if (!answer.Chosen) return;
  // Disabled entries are passed over, so with option 3 listed first disabled and then enabled, an
  // answer of 3 still counts.
  for (const TDialogChoice& entry : FPopup)
    if (entry.Option == answer.Option && entry.Enabled) {
      ItemClick(entry.Option);
      return;
    }
}

}  // namespace kyx
