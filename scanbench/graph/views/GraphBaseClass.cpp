/*
 * Builds the context menu and the property sheet of a graph window by asking each CGraphBaseClass
 * met from that window up through its parents. ForEachGraphOwner does this walk, innermost first,
 * for menu entries, commands and property pages alike. Entries are gathered in a GraphMenu, which
 * FillMenu turns into a QMenu for display, and the chosen id travels back along the same chain.
 */
#include "graph/GraphBaseClass.h"

#include "graph/GraphWnd.h"
#include "graph/PropertySheet.h"

#include <QMenu>
#include <QPoint>
#include <QWidget>

#include <map>

CGraphWnd* CGraphBaseClass::GetGraphWnd() const
{
    // The class is not itself a widget, so the cast goes across to the object's QWidget side. If
    // there is none, the loop does not run and the result is null.
    for (const QWidget* w = dynamic_cast<const QWidget*>(this); w; w = w->parentWidget())
        if (auto* chart = qobject_cast<const CGraphWnd*>(w))
            return const_cast<CGraphWnd*>(chart);
    return nullptr;
}

void CGraphBaseClass::AddMenuItems(GraphMenu*) {}

void CGraphBaseClass::OnMenuCommand(UINT) {}

void CGraphBaseClass::AddPropertyPages(CPropertySheet*) {}

void CGraphBaseClass::OnPropertiesClosed(int) {}

void ForEachGraphOwner(QWidget* window, const std::function<void(CGraphBaseClass&)>& visit)
{
    for (QWidget* w = window; w; w = w->parentWidget())
    {
        // A property sheet ends the walk, so widgets inside one do not reach the owners of the
        // window behind it.
        if (qobject_cast<CPropertySheet*>(w))
            return;
        if (auto* owner = dynamic_cast<CGraphBaseClass*>(w))
            visit(*owner);
    }
}

GraphMenu BuildGraphContextMenu(QWidget* window)
{
    GraphMenu menu;
    ForEachGraphOwner(window, [&](CGraphBaseClass& owner) { owner.AddMenuItems(&menu); });
    return menu;
}

void SendGraphCommand(QWidget* window, UINT id)
{
    if (!IsGraphCommand(id))
        return;
    // No owner consumes the command: all of them receive it, so each must ignore ids that are not
    // its own.
    ForEachGraphOwner(window, [id](CGraphBaseClass& owner) { owner.OnMenuCommand(id); });
}

namespace
{

void FillMenu(QMenu& target, const GraphMenu& source, std::map<QAction*, UINT>& ids)
{
    for (const GraphMenu::Item& item : source.Items())
    {
        if (item.popup)
        {
            QMenu* popup = target.addMenu(QString::fromStdString(item.caption));
            // Submenus fill the same map, so a choice made at any depth can be traced to its id.
            FillMenu(*popup, *item.popup, ids);
        }
        else if (item.IsSeparator())
        {
            target.addSeparator();
        }
        else
        {
            QAction* action = target.addAction(QString::fromStdString(item.caption));
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(!item.greyed);
            ids[action] = item.id;
        }
    }
}

} // namespace

void ShowGraphContextMenu(QWidget* window, const QPoint& globalPoint)
{
    const GraphMenu menu = BuildGraphContextMenu(window);
    if (menu.GetItemCount() == 0)
        return;
    QMenu popup(window);
    std::map<QAction*, UINT> ids;
    FillMenu(popup, menu, ids);
    // Centres the menu on the point horizontally: 200 pixels wide at x = 500, it opens at 400.
    const QPoint centred(globalPoint.x() - popup.sizeHint().width() / 2, globalPoint.y());
    QPointer<QWidget> guard(window);
    QAction* chosen = popup.exec(centred);
    if (chosen && guard && ids.count(chosen))
        SendGraphCommand(window, ids[chosen]);
}

int RunGraphProperties(QWidget* window)
{
    CPropertySheet sheet("Properties", window);
    ForEachGraphOwner(window, [&](CGraphBaseClass& owner) { owner.AddPropertyPages(&sheet); });
    const int result = sheet.DoModal();
    // Owners are told of a cancel too, and while the sheet and its pages still exist.
    ForEachGraphOwner(window, [result](CGraphBaseClass& owner) { owner.OnPropertiesClosed(result); });
    if (result == IDOK)
        if (auto* base = dynamic_cast<CGraphBaseClass*>(window))
            if (CGraphWnd* chart = base->GetGraphWnd())
                chart->Refresh(-1);
    return result;
}
