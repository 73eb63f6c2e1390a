/*
 * Checks the two-step path from a system errno to a file cause and from that cause to its English
 * text. The exact wording is compared, so changing a message breaks the test.
 */
#include "toolbase/CauseFichier.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{

struct Cas
{
    const char* nom;
    int erreur;
    const char* texte;
};

// The JPEG writer, the tracer and scanbench's text files all tell their failures through this table.
TEST(CauseFichier, EachSystemErrorGivesItsCauseText)
{
    // Several errors share one cause: EACCES and EROFS both mean no access, and EFBIG reads as a
    // full disk. EAGAIN stands for errors without a text of their own.
    const Cas cas[] = {
        {"none", 0, "No error occurred."},
        {"missing file", ENOENT, "The file could not be located."},
        {"not a folder", ENOTDIR, "All or part of the path is invalid."},
        {"too many files", EMFILE, "The permitted number of open files was exceeded."},
        {"denied", EACCES, "The file could not be accessed."},
        {"read-only", EROFS, "The file could not be accessed."},
        {"bad handle", EBADF, "There was an attempt to use an invalid file handle."},
        {"bad seek", EINVAL, "There was an error trying to set the file pointer."},
        {"hardware", EIO, "There was a hardware error."},
        {"disk full", ENOSPC, "The disk is full."},
        {"file too large", EFBIG, "The disk is full."},
        {"other", EAGAIN, "An unspecified error occurred."},
    };
    for (const Cas& c : cas)
        EXPECT_STREQ(cause_fichier::Texte(cause_fichier::DepuisErrno(c.erreur)), c.texte) << c.nom;
}

TEST(CauseFichier, ACauseOutsideTheTableIsUnknown)
{
    // This cause yields a bare name instead of a sentence, while the two numbers below fall back
    // to "Unknown".
    EXPECT_STREQ(cause_fichier::Texte(cause_fichier::FIN_DE_FICHIER), "EndOfFile");
    EXPECT_STREQ(cause_fichier::Texte(15), "Unknown");
    EXPECT_STREQ(cause_fichier::Texte(-1), "Unknown");
}

} // namespace
