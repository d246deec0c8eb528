#pragma once

// BaseUtils2: Remark phrases ("Floskeln") and the pupil's placeholders.
//
// A phrase list holds one entry per text module, its fields joined by ListSep: the key
// ("#" and the key characters), the module text, the group, the subject, the level and the
// year group. In a remark, "#" followed by key characters calls the module of that key;
// "#" followed by a quoted text searches the modules. Module texts hold placeholders between
// two "$" for the first name and words of the pupil's sex, and alternations
// "&male%female&".

#include "records/ctvbase2.h"

#include <QString>
#include <QStringList>

#include <functional>

// The finished remark: every reference replaced at its own place by its module text (a
// reference that is no key is offered through ChooseFloskel; one that finds nothing stays as
// written), then the pupil's placeholders filled. AvoidRepeat names the first name once and
// uses a pronoun for later mentions.
QString ExpandFloskeln(const QString &Text, const tVestraSchueler &Schueler, const QStringList &Floskeln,
                       bool AvoidRepeat);

// The module text for a reference that is no key: the one entry that contains the reference
// (or the quoted text of a quoted reference), the teacher's choice when several do, empty
// when none does or the choice is cancelled.
QString ChooseFloskel(const QString &Ref, const QStringList &Floskeln);

// Fills the first name, the words of the pupil's sex (3 male, any other value female) and the
// alternations; a placeholder that runs into the text before it is set off by a blank. A "$"
// pair that is no placeholder stays as written, so a filled text filled again stays the same.
QString ReplacePersonPlaceholders(const QString &Text, const tVestraSchueler &Schueler, bool AvoidRepeat);

// The selection list ChooseFloskel offers: a single choice over List (ListSep entries) with
// the given caption, preselection and ";"-separated column titles, unsorted, answering the
// chosen entry's list index or -1 when the teacher chose none. The list itself (ChooseFromList)
// lives with the dialogs in src/forms, above this unit, so the program installs it at start.
// Without a handler, no entry is chosen. Returns the handler installed before.
using ChooseFromListHandler = std::function<int(const QStringList &List, const QString &Caption,
                                                const QString &Preselect, const QString &SpaltenTitel)>;
ChooseFromListHandler SetChooseFromListHandler(ChooseFromListHandler Handler);
