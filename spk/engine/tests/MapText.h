#pragma once
// Maps drawn as text for tests: 'X' set, anything else clear.

#include "BitMap.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace dre::test
{

// A map living in its own block, as the engine keeps maps in buffers.
class MapBlock
{
  public:
    MapBlock(int width, int height);
    explicit MapBlock(std::initializer_list<const char*> rows);

    DreBitMap* get() { return map_; }
    const DreBitMap* get() const { return map_; }
    operator DreBitMap*() { return map_; }

    std::vector<std::string> text() const;

  private:
    std::vector<unsigned char> block_;
    DreBitMap* map_ = nullptr;
};

} // namespace dre::test
