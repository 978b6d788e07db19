// Splits "::"-separated entity paths (TFoo::Bar::X).
#pragma once

#include "Platform/Rtl/Classes.h"

#include <memory>

namespace kyx {

class TEntityPathSplitter : public TObject {
public:
  explicit TEntityPathSplitter(const QString& EntityPath);
  ~TEntityPathSplitter() override;

  // Replaces the parts by those of Value: the texts between the "::" separators; adjacent
  // separators give an empty part; a trailing separator gives no empty last part.
  void SplitPath(const QString& Value);
  int Count() const;
  QString Path(int Index) const;

private:
  std::unique_ptr<TStrings> FPath;
};

}  // namespace kyx
