#pragma once

#include "platform/win_types.h"

#include <memory>
#include <string>
#include <vector>

// Command ids of the chart's context menu.
inline constexpr UINT ID_GRAPH_POINTMARKS = 4097;
inline constexpr UINT ID_GRAPH_SCATTER = 4098;
inline constexpr UINT ID_GRAPH_TRACEMOUSE = 4099;
inline constexpr UINT ID_GRAPH_AXIS = 4100;
inline constexpr UINT ID_GRAPH_ZOOMTOOL = 4101;
inline constexpr UINT ID_GRAPH_ZOOMAPPLY = 4102;
inline constexpr UINT ID_GRAPH_FITWIDTH = 4103;
inline constexpr UINT ID_GRAPH_FITHEIGHT = 4104;
inline constexpr UINT ID_GRAPH_FITPAGE = 4105;
inline constexpr UINT ID_GRAPH_VIEWPOINTS = 4106;
inline constexpr UINT ID_GRAPH_PROPERTIES = 4107;
inline constexpr UINT ID_GRAPH_DELETEALL = 4108;
inline constexpr UINT ID_GRAPH_DELETECURVE = 4109; // + curve slot
// Commands above FIRST and below LAST travel along the owner chain.
inline constexpr UINT ID_GRAPH_FIRST = 4096;
inline constexpr UINT ID_GRAPH_LAST = 4141;

inline bool IsGraphCommand(UINT id)
{
    return id > ID_GRAPH_FIRST && id < ID_GRAPH_LAST;
}

// A context menu as the windows of a chart assemble it along their owner
// chain, before it becomes a toolkit menu.
class GraphMenu
{
  public:
    struct Item
    {
        UINT id = 0; // 0 for a separator or a popup
        std::string caption;
        bool checked = false;
        bool greyed = false;
        std::unique_ptr<GraphMenu> popup;

        bool IsSeparator() const { return id == 0 && !popup; }
    };

    void AppendItem(UINT id, const std::string& caption, bool checked = false, bool greyed = false);
    void AppendSeparator();
    void AppendPopup(const std::string& caption, std::unique_ptr<GraphMenu> popup);

    const std::vector<Item>& Items() const { return m_Items; }
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    // The item with that command id, searched through the popups; null when absent.
    const Item* Find(UINT id) const;
    const Item* FindPopup(const std::string& caption) const;

  private:
    std::vector<Item> m_Items;
};
