/*
 * Translates errno values into file error causes, and causes into English sentences. A cause is
 * also the index of its sentence in TEXTES, so the order of that table must match the numbers used
 * in CAUSES.
 */
#include "toolbase/CauseFichier.h"

#include <cerrno>
#include <iterator>

namespace cause_fichier
{

namespace
{

const char* const TEXTES[] = {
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

struct SCause
{
    int erreur;
    int cause;
};

// Several errno values may share a cause: ENOSPC, EDQUOT and EFBIG all give 13, whose sentence is
// "The disk is full."
constexpr SCause CAUSES[] = {
    {ENOENT, 2},  {ENOTDIR, 3},  {ENAMETOOLONG, 3},  {ELOOP, 3},         {EMFILE, 4},
    {ENFILE, 4},  {EACCES, 5},   {EPERM, 5},         {EROFS, 5},         {EISDIR, 5},
    {EBADF, 6},   {EBUSY, 7},    {ESPIPE, POINTEUR}, {EINVAL, POINTEUR}, {EIO, 10},
    {ENOLCK, 11}, {EDEADLK, 12}, {ENOSPC, 13},       {EDQUOT, 13},       {EFBIG, 13},
};

} // namespace

int DepuisErrno(int erreur)
{
    if (erreur == 0)
        return AUCUNE;
    for (const SCause& c : CAUSES)
        if (c.erreur == erreur)
            return c.cause;
    // An errno value without an entry still counts as an error.
    return GENERIQUE;
}

const char* Texte(int cause)
{
    // The size is cast to int so that a negative cause is not compared as a huge unsigned number.
    if (cause < 0 || cause >= static_cast<int>(std::size(TEXTES)))
        return "Unknown";
    return TEXTES[cause];
}

} // namespace cause_fichier
