// The stand-in IDE's form loading: with no form designer of its own, the host reads the text
// form file beside a unit (".dfm", else ".lfm") into a form model when it opens the unit.
//
// What is read: the root's name and class from the first "object", "inherited" or "inline"
// line; the nested components with their classes (owned by the root, or by the nearest
// enclosing "inline" frame); and each "OnXxx = Handler" line as a method property of its
// component. A plain handler name is a method of the root and becomes one of the form's
// methods; a qualified one ("Frame1.Button1Click") is another object's method. The root is
// owned by "Application". The form tree: a component nested in another is its child (the
// enclosing one a windowed control), except the actions nested in an action list (a class
// ending in "ActionList"), which are its actions; "Caption" and "Category" are read as strings
// (quoted pieces, character codes, "+"), "ShortCut" as an integer and "Action" as the name of
// a control's action (the last part of a qualified one). Every other property is skipped, with its multi-line values (string
// lists in parentheses, binary data in braces, collections in angle brackets with their
// items). A binary form file, or a text that does not begin with an object, gives no model.
#pragma once

#include "Platform/ToolsAPI/Host/HostFormDesigner.h"

#include <QString>
#include <optional>

namespace kyx::ota::host {

// The form model of a form file's text; nothing when the text is no text form.
std::optional<THostFormModel> ParseFormText(const QByteArray& Text);

// The form file that lies beside the unit UnitFileName: the ".dfm" file of the same base name,
// else the ".lfm" one; empty when neither exists or the file is a form file itself.
QString FormFileBeside(const QString& UnitFileName);

// The model of the form file FileName; nothing when it cannot be read or is no text form.
std::optional<THostFormModel> ReadFormFile(const QString& FileName);

}  // namespace kyx::ota::host
