/*
 * Keeps an integer control id on a widget as a dynamic property, so that a dialog can look its
 * children up by number.
 */
#include "shell/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace
{

constexpr const char* kPropriete = "tqControlId";

} // namespace

void SetControlId(QWidget& control, int id)
{
    control.setProperty(kPropriete, id);
}

int ControlId(const QWidget& control)
{
    return control.property(kPropriete).toInt();
}

QWidget* FindControl(const QWidget& parent, int id)
{
    // A widget without an id reads as 0, so 0 would match the first unnumbered child.
    if (id == 0)
        return nullptr;
    const auto children = parent.findChildren<QWidget*>();
    for (QWidget* child : children)
        if (ControlId(*child) == id)
            return child;
    return nullptr;
}
