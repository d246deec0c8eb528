#pragma once

// The settings file "GVQ.ini" in the "Ini/" folder: read once at start-up, written once at the
// end. Nothing else touches it.

#include "core/ctv.h"

// The grade font sizes the settings dialog offers, and the designs (numbered from 0) with the
// one a missing or unknown number stands for. A stored value outside them is read as the
// nearest size or as the default design.
constexpr int MinNotenFontSize = 9;
constexpr int MaxNotenFontSize = 36;
constexpr int DesignCount = 21;
constexpr int DefDesign = 6;

// Fills Dat from the settings file; Dat.IniPath and Dat.SYMPassphrase must be set. NeuInst
// tells whether the file was missing (a new installation).
//
// Every value that cannot be read keeps the default of its key, so a damaged file never gives
// a window of no size or switches off a safety question. A file that cannot be read at all is
// reported once ("Fehler beim Zugriff auf die Verbindungsdatei!") and then read as if empty.
// A value of section "Benutzer" that does not decrypt leaves its field empty; the stored
// value stays in the file (see WriteIniFile).
void ReadIniFile(TJQVDat &Dat, bool &NeuInst);

// Writes every setting of Dat into the settings file, keeping the sections and keys that the
// program does not know in their places. A file that cannot be read is never replaced: the
// same message as on reading is shown and the file stays as it was. A "Benutzer" value that
// did not decrypt on reading is written back unchanged while its field is still empty.
void WriteIniFile(const TJQVDat &Dat);
