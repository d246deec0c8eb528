#pragma once

// Reading of grade import data without any widget: a CSV text (bytes as they come from the
// file) becomes rows of the import grid's value columns, or is refused for its header line.
// The import dialog fills its grid from these rows; the fuzz target feeds it raw bytes.

#include "core/LDSpalten.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The fields an import file may name in its header line, in this order.
enum tFIDs {
    fidKlasse,
    fidName,
    fidNachname,
    fidVorname,
    fidFach,
    fidKurs,
    fidArt,
    fidNote,
    fidPunkte,
    fidFS,
    fiduFS
};
constexpr int FIDCount = fiduFS + 1;

// For each import field the 1-based number of its header field, -1 when the header lacks it.
using tFeldIds = std::array<int, FIDCount>;

enum class TLDImportReadResult {
    Empty,         // no line at all: nothing to show, nothing to say
    HeaderRefused, // the header names no class, no subject, or no pupil name
    Read,          // Rows holds one row per file row after the header (possibly none)
};

// The fields of one CSV line, split once at every separator outside double quotes. Field N
// (1-based) equals GetQuotedField(N, Sep, '"', Line) for every N up to the count; a line that
// is empty after trimming has no fields.
QStringList SplitQuotedFields(const QString &Line, QChar Sep);

// The rows of a CSV text from its lines: a line that ends inside double quotes goes on in the
// next one, so a quoted field may hold line breaks (they come back as CR LF). Quotes still open
// at the end of the text close nothing: their line and those after it are rows of their own.
QStringList CsvRows(const QStringList &Lines);

// Fills Ids from a header line; false when Klasse, Fach or a name (Name, or Nachname and
// Vorname) is missing. Names are compared without regard to case and untrimmed; the last
// occurrence of a name wins; empty fields are skipped.
bool FindFeldIds(const QString &Header, QChar Sep, tFeldIds &Ids);

// One field of a CSV line by its header number; empty for the id -1 or a field the line lacks.
QString GetFeld(int FeldId, const QString &Line, QChar Sep);

// The row a data line gives under the header's field numbers.
TLDImportRow LDImportRowOf(const QString &Line, QChar Sep, const tFeldIds &Ids);

// Bytes of an import file to rows: encoding by byte-order mark (UTF-7, UTF-8, UTF-16 LE/BE),
// else the ANSI code page with lines of well-formed UTF-8 read as UTF-8; separator from the
// header line (the first row); every later row (empty lines too) one row, a row running on
// over line breaks inside quotes. Ids gets the header's field numbers.
TLDImportReadResult ReadLDImportCsv(const QByteArray &Bytes, QList<TLDImportRow> &Rows, tFeldIds &Ids);
