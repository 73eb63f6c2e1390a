#pragma once

#include "graph/GraphMenu.h"

#include "platform/message_box.h"
#include "platform/win_types.h"

#include <functional>

class CGraphWnd;
class CPropertySheet;
class QPoint;
class QWidget;

// What every window of the chart library carries: context menus and the
// "Properties" sheet are assembled by asking each of them along the owner
// chain. The defaults add and handle nothing.
class CGraphBaseClass
{
  public:
    virtual ~CGraphBaseClass() = default;

    // The nearest chart along the owner chain, starting with this window.
    virtual CGraphWnd* GetGraphWnd() const;
    virtual void AddMenuItems(GraphMenu* menu);
    virtual void OnMenuCommand(UINT id);
    virtual void AddPropertyPages(CPropertySheet* sheet);
    // result is IDOK when the sheet applies; the pages added go either way.
    virtual void OnPropertiesClosed(int result);
};

// Calls visit on every window of the owner chain of window (itself, then its
// parents) that carries CGraphBaseClass, stopping at the first property sheet.
void ForEachGraphOwner(QWidget* window, const std::function<void(CGraphBaseClass&)>& visit);

// The context menu a right click on window opens, as the owner chain builds it.
GraphMenu BuildGraphContextMenu(QWidget* window);
// A command of the chart's menus received by window, handed along its owner chain.
void SendGraphCommand(QWidget* window, UINT id);
// Builds, shows at the global point (centred on it) and runs the context menu of window.
void ShowGraphContextMenu(QWidget* window, const QPoint& globalPoint);
// The "Properties" sheet of window's owner chain, run modally; the chart is
// refreshed when it closes with OK. Returns the sheet's result.
int RunGraphProperties(QWidget* window);
