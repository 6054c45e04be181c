#pragma once

// Installs the program's translation and Qt's own for the user's languages
// (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, as the system locale reads
// them) on the application object, which must exist. Where there is none
// for those languages the text stays English.
void installTranslations();
