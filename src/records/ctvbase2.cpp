/*
 * Builds the program pass phrase from a build setting, read as UTF-8, and defines the shared
 * globals that the header declares.
 */
#include "records/ctvbase2.h"

#include "BuildSecrets.h"

QString ProgramPassphrase()
{
    return QString::fromUtf8(buildsecrets::SymPassphrase);
}

bool UpdatingGrid = false;
tVestraSchueler AktSchueler;
tExportFormat ExportFormat;
bool Terminating = false;
QStringList slTabellenNamen;
