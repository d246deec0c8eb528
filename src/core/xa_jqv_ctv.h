/*
 * Plain value records for a term's parameters and a class overview. Every numeric and flag member
 * defaults to 0 or false, and each type has a defaulted operator== that compares member by member,
 * nested records included. tLAPara bundles a tZeitFenster and a tNoEdit with the year, term and
 * filter strings. TKlassenUebersichtsdaten holds a tKlasse plus two QHash maps, keyed by QString,
 * of tKUeSchueler and tKUeLeistung records.
 */
#pragma once

// School-term parameters and the class overview records.

#include "records/ctvbase2.h"

#include <QHash>
#include <QString>

struct tZeitFenster {
    TDateTime Beginn = 0;
    TDateTime Ende = 0;

    bool operator==(const tZeitFenster &) const = default;
};

// Edit locks: absences, assignments, warnings, competence entry, all read-only, partial grades.
struct tNoEdit {
    bool FZ = false;
    bool ZW = false;
    bool M = false;
    bool FK = false;
    bool RO = false;
    bool TL = false;

    bool operator==(const tNoEdit &) const = default;
};

struct tLAPara {
    int SchulJahr = 0;
    int Abschnitt = 0;
    tZeitFenster ZeitFenster;
    tNoEdit NoEdit;
    QString JGFilter;
    QString KlassenFilter;
    QString FaecherFilter;
    QString KurseFilter;
    int FZS1Modell = 0;
    int FZS2Modell = 0;
    QString Hinweise;

    bool operator==(const tLAPara &) const = default;
};

struct tKUeSchueler {
    QString S_GUID;
    QString Name;
    QString Klasse;

    bool operator==(const tKUeSchueler &) const = default;
};

struct tKUeLeistung {
    QString S_GUID;
    QString Name;
    QString Klasse;
    QString LK;
    QString FachBez;
    QString KursArtKrz;
    QString KursArtBez;
    QString NotenKrz;
    QString Punkte;
    bool Warnung = false;
    int Fehlstd = 0;
    int uFehlstd = 0;
    QString Lernentw;
    bool Modifiziert = false;
    QString KurzBez;
    QString Zuweisung;

    bool operator==(const tKUeLeistung &) const = default;
};

struct TKlassenUebersichtsdaten {
    int NotenPunkte = 0;
    int AnzahlSpalten = 0;
    QString AlleFaecher;
    QString Faecher;
    tKlasse KD;
    QHash<QString, tKUeSchueler> dicLS;
    QHash<QString, tKUeLeistung> dicLD;

    // Comparing the two QHash members compares their key and value contents; insertion order plays
    // no part.
    bool operator==(const TKlassenUebersichtsdaten &) const = default;
};
