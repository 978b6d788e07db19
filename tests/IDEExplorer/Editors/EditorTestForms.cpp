// The test dialog's classes are declared in its header (their meta-objects come from it).
#include "EditorTestForms.h"
