/*
 * Turns rows of text into bit maps and back, so that tests can draw a map and compare it.
 */
#include "MapText.h"

#include <cstring>

namespace dre::test
{

MapBlock::MapBlock(int width, int height) : block_(dreMapBufferBytes(width, height) + 8)
{
    mapInitInBlock(block_.data(), width, height, &map_);
}

// The first row gives the width, so there must be at least one row and no later row may be longer.
MapBlock::MapBlock(std::initializer_list<const char*> rows)
    : MapBlock(static_cast<int>(std::strlen(*rows.begin())), static_cast<int>(rows.size()))
{
    int y = 0;
    for (const char* row : rows)
    {
        for (int x = 0; row[x]; ++x)
            mapPut(map_, x, y, row[x] == 'X');
        ++y;
    }
}

std::vector<std::string> MapBlock::text() const
{
    std::vector<std::string> rows;
    for (int y = 0; y < map_->height; ++y)
    {
        std::string row;
        for (int x = 0; x < map_->width; ++x)
            row += mapGet(map_, x, y) ? 'X' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace dre::test
