#pragma once

#include "shell/ControlId.h"

#include <QWidget>

// A page's control by its dialog id, as the class the page built it with; null when it is not that class.
template <typename T> T* Control(const QWidget& view, int id)
{
    return qobject_cast<T*>(FindControl(view, id));
}
