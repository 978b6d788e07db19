// Preparing a class template's text for the module editor: the file is read, the parameters
// its "DEFINEMACRO:" lines declare are asked, and its macros are expanded.
#pragma once

#include <QString>

namespace kyx {

class TStrings;

// Reads FileName into Code and expands its macros there. The "DEFINEMACRO:Name=Description"
// lines (which stay in the text; a later one replaces an earlier description, an empty
// description declares nothing) are asked through TemplateParametersProc, Cancel raising the
// silent abort; each name=value entry of Context with a value, whose name (compared without
// regard to case) is not declared, is a macro as well. References to undefined macros are
// removed. A file that cannot be read and an expansion error raise; Code is replaced only
// when all went well.
void PrepareTemplateImportEx(const QString& FileName, TStrings& Code, const TStrings& Context);
// The same with the one context macro ClassName.
void PrepareTemplateImport(const QString& FileName, TStrings& Code, const QString& ClassName);

// The start-up installs both in the editing hooks; the shut-down removes them.
void InitializeTemplateImport();
void FinalizeTemplateImport();

}  // namespace kyx
