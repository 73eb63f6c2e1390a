#pragma once

#include "toolbase/Dist.h"

#include <cstdio>
#include <list>

// A list of (index, value) pairs that sorts by either field, stably.
class LDist : public std::list<CDist>
{
  public:
    using std::list<CDist>::list;

    // Each sort sets the class-wide key, then orders by its own field, so a
    // sort in another thread cannot change its order half-way.
    void TriParIndex();
    void TriParValeur();

    // The title, then one "i=%d,v=%d" line per element.
    void dump(FILE* file, const char* title) const;
};
