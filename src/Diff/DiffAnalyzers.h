// The analyzer of the difference viewer: reduces each module text by removing the compared
// class, class implementation and procedural type declarations (each leaves its marker line)
// and the separator comments.
#pragma once

#include "Diff/DiffModel.h"

namespace kyx {

class TDiffAnalyzer : public TCustomDiffAnalyzer {
public:
  // Marker lines begin with "[+]".
  TDiffAnalyzer();
  void CleanModuleText(TStrings& Text, TDelphiModuleExplorer& Explorer) override;
};

// Deletes every separator comment of three lines: a line beginning with "{", one beginning
// with "****" and one beginning with "}".
void RemoveSeparatorComments(TStrings& Text);

}  // namespace kyx
