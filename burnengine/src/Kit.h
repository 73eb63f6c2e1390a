#pragma once

// libburn declares itself inside namespace burn under C++, while libisofs and
// libisoburn name its types from the global scope: both go into that namespace
// too, so that every "struct burn_..." means one type. Their system headers
// come first, outside it.
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace burn
{
#include <libisofs/libisofs.h>
}
#include <libburn/libburn.h>
namespace burn
{
#include <libisoburn/libisoburn.h>
}
