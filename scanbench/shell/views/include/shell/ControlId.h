#pragma once

class QWidget;

// Dialog item ids: the system finds controls of a dialog by number; a Qt
// view tags its widgets with the same numbers.
void SetControlId(QWidget& control, int id);
// 0 when the widget carries none.
int ControlId(const QWidget& control);
// The first descendant of parent carrying id, or null.
QWidget* FindControl(const QWidget& parent, int id);
