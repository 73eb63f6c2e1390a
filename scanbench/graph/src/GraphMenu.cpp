/*
 * Holds a menu as a plain tree of items, where a popup item owns its submenu. Find searches by
 * command id through the submenus, while FindPopup compares captions at this level only. Both
 * return pointers into m_Items, which a later append may invalidate.
 */
#include "graph/GraphMenu.h"

void GraphMenu::AppendItem(UINT id, const std::string& caption, bool checked, bool greyed)
{
    Item item;
    item.id = id;
    item.caption = caption;
    item.checked = checked;
    item.greyed = greyed;
    m_Items.push_back(std::move(item));
}

void GraphMenu::AppendSeparator()
{
    m_Items.emplace_back();
}

void GraphMenu::AppendPopup(const std::string& caption, std::unique_ptr<GraphMenu> popup)
{
    Item item;
    item.caption = caption;
    item.popup = std::move(popup);
    m_Items.push_back(std::move(item));
}

const GraphMenu::Item* GraphMenu::Find(UINT id) const
{
    for (const Item& item : m_Items)
    {
        // Id 0 is never a match, so looking for it returns null.
        if (item.id == id && id != 0)
            return &item;
        if (item.popup)
            if (const Item* inner = item.popup->Find(id))
                return inner;
    }
    return nullptr;
}

const GraphMenu::Item* GraphMenu::FindPopup(const std::string& caption) const
{
    for (const Item& item : m_Items)
        if (item.popup && item.caption == caption)
            return &item;
    return nullptr;
}
