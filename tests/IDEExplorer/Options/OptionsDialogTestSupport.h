// An option page in the options dialog as the user sees it: the page class registered, the
// dialog built at the page, loaded and shown at a given size. Closing it with OK applies the
// pages as the dialog does; the page class is unregistered when the object goes.
#pragma once

#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/Dialogs.h"

#include <QApplication>
#include <QSize>
#include <memory>

namespace kyx::test {

class TShownOptionsDialog {
public:
  TShownOptionsDialog(TOptionsFrameClass PageClass, const QString& OptionsID, QSize Size) : FClass(PageClass) {
    EnvOptionsRegistry().RegisterFrame(FClass);
    FDialog = EnvOptionsRegistry().BuildDialog(OptionsID);
    FDialog->BeginExecute();
    FDialog->resize(Size);
    FDialog->show();
    QApplication::processEvents();
  }
  ~TShownOptionsDialog() {
    if (FDialog) Close(mrCancel);
    EnvOptionsRegistry().UnregisterFrame(FClass);
  }
  TShownOptionsDialog(const TShownOptionsDialog&) = delete;
  TShownOptionsDialog& operator=(const TShownOptionsDialog&) = delete;

  TOptionsShellForm* Dialog() const { return FDialog.get(); }
  // The page shown, when it is of class T.
  template <typename T>
  T* Page() const {
    return qobject_cast<T*>(FDialog->CurrentOptionsForm());
  }
  // Closes the dialog with Result (mrOk applies the pages) and frees it.
  void Close(int Result) {
    FDialog->done(Result);
    FDialog->EndExecute(Result);
    FDialog.reset();
  }

private:
  TOptionsFrameClass FClass;
  std::unique_ptr<TOptionsShellForm> FDialog;
};

}  // namespace kyx::test
