// The form state store: where each window was and how large it was, plus a few settings of
// its own (custom name=value lines), kept per form under a name (the form's class name unless
// the caller gives one) and loaded from and saved to a registry key that the owner names.
//
// On this platform every window is DPI-aware (Qt scales for the monitor itself) and Qt's
// window coordinates are already device-independent units at 96 dots per inch, so a state is
// taken and applied in the "F" values (LeftF, TopF, WidthF, HeightF) as they are. Left and
// Top are the window's position with its frame (QWidget::pos), Width and Height its client
// size (QWidget::size).
//
// Registry layout below the store's key: one subkey per state, named after it, holding
//   "LeftF", "TopF"       string values, invariant decimal text (a decimal point)
//   "WidthF", "HeightF"   the same, only for sizeable windows (deleted for fixed ones)
//   "Left", "Top", "Width", "Height"
//                          DWORDs of windows that were not DPI-aware (read, never written
//                          here; they stay as they are)
//   any other string value  one custom line: its name, "=", its data
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Windows/Registry.h"
#include "World/Dictionaries.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <memory>

class QWidget;

namespace kyx {

// Pixels at 96 dpi that a restored window must overlap its monitor by, in width and height.
inline constexpr int cMinBorderDistance = 32;
// The published string property through which a form gives its custom state as text.
inline constexpr QStringView SPropCustomFormState = u"CustomFormState";

// Implemented by forms whose custom state is a dictionary.
class IFormStateSupport {
public:
  virtual void GetCustomFormStateAsDictionary(TDictionary& Dictionary) = 0;
  virtual void SetCustomFormStateAsDictionary(TDictionary& Dictionary) = 0;

protected:
  ~IFormStateSupport() = default;
};

class TFormState : public TObject {
public:
  explicit TFormState(QString Name);

  // Custom name=value lines, each followed by CR LF.
  const QString& CustomState() const { return FCustomState; }
  void SetCustomState(const QString& Value) { FCustomState = Value; }
  int Height() const { return FHeight; }
  double HeightF() const { return FHeightF; }
  bool IsHighDPI() const { return FIsHighDPI; }
  int Left() const { return FLeft; }
  double LeftF() const { return FLeftF; }
  const QString& Name() const { return FName; }
  bool SaveSize() const { return FSaveSize; }
  int Top() const { return FTop; }
  double TopF() const { return FTopF; }
  int Version() const { return FVersion; }
  int Width() const { return FWidth; }
  double WidthF() const { return FWidthF; }

  // Reads the state from R's open key (the state's subkey): the DWORDs "Left", "Top",
  // "Width", "Height" (0 when missing or of another type); "LeftF", "TopF", "WidthF",
  // "HeightF" from invariant decimal text (text in the user's locale is accepted too), a
  // DWORD or an 8-byte binary double (0 otherwise); every other string value as a custom
  // line, in the order the registry lists them.
  void LoadFromRegistry(TRegistry& R);
  // Writes the state into R's open key. The position values only when the state was taken
  // from a window in this run (a state only loaded is left as it was stored); custom lines
  // as string values; string values of custom lines that no longer exist are deleted.
  void SaveToRegistry(TRegistry& R);

  // Takes the window's position and, for a sizeable window, its size.
  void SaveState(QWidget* Form);
  // Applies the stored position and size when the window then overlaps a monitor by more
  // than cMinBorderDistance in width and height, and moves it so that it is fully visible on
  // that monitor; false (and nothing changed) otherwise. A stored size that is not a usable
  // size on that monitor (not above cMinBorderDistance, below the window's minimum, or
  // larger than the monitor's work area) gives way to the window's own size; a stored value
  // that is no finite number in the range of window coordinates is never applied.
  bool ApplyState(QWidget* Form);

private:
  QString FCustomState;
  int FHeight = 0;
  double FHeightF = 0;
  bool FIsHighDPI = false;
  int FLeft = 0;
  double FLeftF = 0;
  QString FName;
  bool FSaveSize = false;
  int FTop = 0;
  double FTopF = 0;
  int FVersion = 0;
  int FWidth = 0;
  double FWidthF = 0;
  // Our own: position values were taken from a window in this run; the custom lines hold
  // every custom value of the subkey (no registry error cut the listing short).
  bool FTaken = false;
  bool FCustomComplete = true;
};

// Form states by name (compared exactly), owning them.
using TFormStateList = std::map<QString, std::unique_ptr<TFormState>>;

class TFormStateStore : public TObject {
public:
  TFormStateStore();
  ~TFormStateStore() override;

  // Every operation takes the form and an optional name; an empty name means the form's
  // class name (without namespace).

  // Applies the stored position and size when a state of that name exists; true when applied.
  bool GetFormState(QWidget* Form, const QString& Name = {});
  // Only for a window in its normal state (not minimized, maximized or full screen): finds
  // or creates the state and takes the window's position and size.
  void SaveFormState(QWidget* Form, const QString& Name = {});
  // Copies the custom state to the form's published string property "CustomFormState";
  // true when the state exists, is not empty and the form has the property.
  bool GetCustomFormState(QWidget* Form, const QString& Name = {});
  // Copies the property "CustomFormState" of the form into its state (created when needed).
  void SaveCustomFormState(QWidget* Form, const QString& Name = {});
  // For forms that implement IFormStateSupport (others: EAssertionFailed with the form's
  // class name). Applying passes a dictionary of the stored lines (true when the state
  // exists); saving keeps the lines of the dictionary the form fills.
  bool GetCustomFormStateAsDictionary(QWidget* Form, const QString& Name = {});
  void SaveCustomStateAsDictionary(QWidget* Form, const QString& Name = {});
  // For each name in PropNames that is a published property of the form (standard filter):
  // sets the custom line of that name to the property's text (an empty text removes the
  // line); other lines stay. The state is created when needed.
  void WriteCustomProperties(QWidget* Form, const QStringList& PropNames, const QString& Name = {});
  // When the state exists: assigns each named property that has a custom line and is a
  // published property of the form; true when the state exists.
  bool ReadCustomProperties(QWidget* Form, const QStringList& PropNames, const QString& Name = {});

  // Opens Path (below HKEY_CURRENT_USER) read-only and loads it when it exists.
  void LoadFromRegPath(const QString& Path);
  // Opens Path (below HKEY_CURRENT_USER), creating it when needed, and saves into it; raises
  // ERegistryException when it cannot be created.
  void SaveToRegPath(const QString& Path);
  // Empties the store, then reads one state per subkey of R's open key.
  void LoadFromRegistry(TRegistry& R);
  // Writes every state into the subkey of its name below R's open key (created when
  // needed); a state whose subkey cannot be opened or created is skipped. R's open key is
  // the same afterwards.
  void SaveToRegistry(TRegistry& R);

  // The state of that name, or nullptr.
  TFormState* FindState(const QString& Name) const;
  int Count() const { return static_cast<int>(FFormList.size()); }

private:
  TFormState& FindOrCreate(const QString& Name);
  TFormStateList FFormList;
};

// The one store, created on first use.
TFormStateStore& FormStateStore();
// Unit shutdown: frees the store.
void FinalizeFormStateStore();

}  // namespace kyx
