// Start-up's choice of language: the translation module, "language.ini" and its language code.
#pragma once

// Translation_Init, then the language named by key "language" of section "Localisation" in "language.ini".
// An unknown code (or no code at all) and a missing English file are fatal checks.
void System_InitLanguage();
