// The rules a window on the desktop keeps, measured on the window as it is drawn: it lies inside
// its screen's available geometry, its texts fit their controls, its texts read against their
// background and its icons show, enabled and disabled apart.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace kyx::test {

// The contrast ratio of two colours (1 to 21), as the web's accessibility guidelines define it.
double ContrastRatio(const QColor& A, const QColor& B);

// Each function answers one line per breach, naming the control ("QLabel 'Searching'") and what
// is wrong; an empty list when the window keeps the rule. Only visible controls are looked at.

// The window's frame (title bar included) lies inside the available geometry of the screen that
// holds most of it.
QStringList InsideScreenBreaches(QWidget* Window);
// No label, button, check box, group box title, tab or column header shows its text cut: a
// one-line text is not wider than the space its control gives it, a control is not narrower than
// the text and decoration it needs, no parent cuts such a control off where nothing scrolls it
// into view, and no cell of a visible row of a tree or table is narrower than its text.
QStringList TextFitBreaches(QWidget* Window);
// Every enabled text (labels, buttons, edits and their grey hints, headers, the visible rows of
// item views, the note an empty view draws) has a contrast of at least 4.5:1 against the
// background it is drawn on. The rows a view's own delegate draws are judged by the ink drawn.
QStringList TextContrastBreaches(QWidget* Window);
// Every enabled button's icon and every visible row's icon has a contrast of at least 3:1
// against its background somewhere in its picture, and a button's icon drawn disabled differs
// from the enabled one.
QStringList IconBreaches(QWidget* Window);

// No scrolled page (a QScrollArea's widget) scrolls sideways while the screen has the room to
// widen its window to the page's least width.
QStringList ScrollBreaches(QWidget* Window);

// All the rules for a window on screen; each breach line starts with Name.
QStringList WindowBreaches(QWidget* Window, const QString& Name);

}  // namespace kyx::test
