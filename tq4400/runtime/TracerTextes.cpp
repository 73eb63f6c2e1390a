#include "runtime/TracerTextes.h"

#include <cerrno>
#include <iterator>

namespace
{

const char* const TAGS_NIVEAU[] = {"-Cfg ", "-Inf ", "-Dbg ", "#WRN ", "#ERR ", "#ABT "};

const char* const TEXTES_CAUSE[] = {
    "No error occurred.",
    "An unspecified error occurred.",
    "The file could not be located.",
    "All or part of the path is invalid.",
    "The permitted number of open files was exceeded.",
    "The file could not be accessed.",
    "There was an attempt to use an invalid file handle.",
    "The current working directory cannot be removed.",
    "There are no more directory entries.",
    "There was an error trying to set the file pointer.",
    "There was a hardware error.",
    "SHARE.EXE was not loaded, or a shared region was locked.",
    "There was an attempt to lock a region that was already locked.",
    "The disk is full.",
    "EndOfFile",
};

} // namespace

namespace tracer_textes
{

const char* TagNiveau(int level)
{
    if (level < 0 || level >= static_cast<int>(std::size(TAGS_NIVEAU)))
        return nullptr;
    return TAGS_NIVEAU[level];
}

const char* TexteCause(int cause)
{
    if (cause < 0 || cause >= static_cast<int>(std::size(TEXTES_CAUSE)))
        return "Unknown";
    return TEXTES_CAUSE[cause];
}

int CauseErrno(int error)
{
    switch (error)
    {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case EBADF:
        return 6;
    case EBUSY:
        return 7;
    case ESPIPE:
        return 9;
    case EIO:
        return 10;
    case ENOLCK:
        return 11;
    case EDEADLK:
        return 12;
    case ENOSPC:
    case EDQUOT:
        return 13;
    default:
        return 1;
    }
}

} // namespace tracer_textes
