#pragma once

#include "shell/ListesNommees.h"

#include <string>

class QComboBox;
class QListWidget;

// Empty the control, then add every item's name of the list in order, its
// value as the entry's data (Qt::UserRole). False when there is no such list.
bool RemplitListBox(const CListesNommees& store, const std::string& list, QListWidget& box);
bool RemplitComboBox(const CListesNommees& store, const std::string& list, QComboBox& box);
