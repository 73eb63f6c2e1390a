#pragma once

#include <cstddef>

// Puts the pages of a block's whole pages in place in one call, before its first writes: a fresh
// block's first write to each page otherwise stops on a fault (a 2 MB page cleared on each), and a
// fault costs far more than the kernel filling a range at once, most of all in virtual machines. The
// pages hold zeros as on first write. Only advice: where the kernel cannot, pages still come on
// first write. True when the kernel put them in place.
bool MetPagesEnPlace(void* bloc, std::size_t octets);
