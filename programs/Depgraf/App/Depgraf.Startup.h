// The start-up of the Depgraf program: what the program's window needs before it is created,
// and the window itself.
#pragma once

#include <memory>

namespace kyx {

class TDepgrafForm;
class TJarnexImagesDM;

class TDepgrafApplication {
public:
  // After the application object exists: the version record, the compiler version new
  // projects start with, the images, the GUI answers to the message bus, the text output
  // streams, the system clipboard, the options dialog class and the main window.
  TDepgrafApplication();
  // Frees the window, then undoes the start-up in reverse order.
  ~TDepgrafApplication();
  TDepgrafApplication(const TDepgrafApplication&) = delete;
  TDepgrafApplication& operator=(const TDepgrafApplication&) = delete;

  TDepgrafForm* MainForm() const { return FMainForm.get(); }

private:
  std::unique_ptr<TJarnexImagesDM> FImages;
  std::unique_ptr<TDepgrafForm> FMainForm;
};

// The product texts of the program's version record.
inline constexpr char16_t SDepgrafDescription[] = u"Kyx Unit Dependency Analyzer";
inline constexpr char16_t SDepgrafProduct[] = u"Kyx Quillion";
inline constexpr char16_t SDepgrafCopyright[] = u"Copyright (c) Torvel Software. All rights reserved.";

}  // namespace kyx
