// The two producers of messages the explorer owns, run on every contents rebuild: the hints on
// event handlers of a form class that no component event is wired to, and the check that
// classes are declared after their ancestors.
#pragma once

namespace kyx {

class TDesignerInterface;
class TMessagesItem;
class TModuleItem;

// Only with the metric of unwired event handlers enabled and a designer of a resource module
// based on VCL components: "<method> is unwired" (information, category "Unused event
// handlers") for every default-visibility method of the designer's class that no wiring names,
// at its implementation's line (its own without one) + 1, column its indentation.
void AppendUnwiredEventhandlersHints(TModuleItem* Module, TDesignerInterface* Designer, TMessagesItem* Hints);

// "<kind> <name> declared before ancestor <ancestor>" (error, column 1, at the descendant's line
// + 1) for every class-kind type of the module declared above a type of the same kind that it
// names as its ancestor. The types are compared in the order of their lines, the later ones
// first; ancestors are looked up by reduced name, under the language's name comparison.
void CheckPascalInheritance(TModuleItem* Module, TMessagesItem* Errors);

}  // namespace kyx
