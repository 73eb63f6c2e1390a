#pragma once

#include <string>

class CDialoguesDemarrage;

// The language of the HTML help: 0 none recognised, 1 English, 2 French.
inline constexpr int LANGUE_AUCUNE = 0;
inline constexpr int LANGUE_ANGLAIS = 1;
inline constexpr int LANGUE_FRANCAIS = 2;

// The command-line word when it names a language, else the settings value
// ("?" asks the operator, proposing the rest).
int ChoisitLangueAide(const std::string& ligneCommande, const std::string& reglage,
                      CDialoguesDemarrage& dialogues);

// "English", "French" or "Unknown".
const char* NomLangueAide(int langue);

// The text the language dialog opens on: "ENGLISH" unless it is "FRENCH".
std::string LangueInitialeDialogue(const std::string& texte);
