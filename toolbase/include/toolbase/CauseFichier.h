#pragma once

// The causes of a failed file operation as the system's file classes number them (0 none, 1 unspecified,
// 2 file not found ... 14 end of file), from the system's error number, and their texts.
namespace cause_fichier
{

inline constexpr int AUCUNE = 0;
inline constexpr int GENERIQUE = 1;
inline constexpr int ACCES_REFUSE = 5;
inline constexpr int POINTEUR = 9;
inline constexpr int FIN_DE_FICHIER = 14;

// The cause of an errno value: 0 for 0, 1 for any error without a cause of its own.
int DepuisErrno(int erreur);
// The text of a cause; "Unknown" outside 0..14.
const char* Texte(int cause);

} // namespace cause_fichier
