#include "shell/TableChaines.h"

// The table's data, in id order.
const SChaine TABLE_CHAINES[] = {
    {IDS_RESET_PROGRAM_ALL_REQUIS,
     "'Reset + Program All' is REQUIRED\n\n(Click 'Reset + Program All' Button in 'Boot' page.)"},
};
const std::size_t NB_CHAINES = sizeof TABLE_CHAINES / sizeof TABLE_CHAINES[0];
