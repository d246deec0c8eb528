#pragma once

#include "platform/grid/ExportSource.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

namespace grid {

// How a column compares its cells when the rows are sorted.
enum class SortKind { Text, Numeric, Date };

struct SortKey {
    int column = 0;
    bool ascending = true;
};

// One condition of a grid's filter. A row meets it when its cell, trimmed, matches `condition`
// (enclosing double quotes removed, '*' for any run of characters) or, when `values` is not
// empty, equals one of them (the choice of a header drop-down).
struct FilterCondition {
    int column = -1;
    QString condition;
    bool caseSensitive = false;
    QStringList values;
};

// Why a cell's look is asked for. The same callback answers all of them, so what is printed or
// exported never differs from what the teacher sees.
enum class Purpose { Screen, Print, Export, Hint };

// Everything the cell callback may change. The grid fills it with the stored text, the row
// colour and the column's default look before calling the callback.
struct CellLook {
    int column = 0;     // real column
    int row = 0;        // real row
    int displayRow = 0; // the row's place among the shown rows, the header row being 0
    Purpose purpose = Purpose::Screen;
    bool fixed = false;    // a cell of a fixed row or column
    bool focused = false;  // the current cell
    bool selected = false; // a selected cell
    QString text;
    QString hint;
    QIcon icon; // drawn before the text (centred when there is none); screen and print only
    CellStyle style;
};

using CellCallback = std::function<void(CellLook &look)>;
// The alternating row colour: displayed row, whether the cell is fixed or focused, and the
// colour the grid would use anyway.
using RowColorRule = std::function<QColor(int displayRow, bool fixedOrFocused, const QColor &current)>;
using CanEditHook = std::function<bool(int column, int row)>;
// Returns whether the entry is taken; may rewrite the value that the cell is to show.
using ValidateHook = std::function<bool(int column, int row, QString &value)>;
using EditChangeHook = std::function<void(int column, int row, const QString &text)>;
// The most characters the cell editor of a cell takes (the size of the database column its
// value goes to); 0 for no limit.
using MaxLengthHook = std::function<int(int column, int row)>;
using WildcardMatcher = std::function<bool(const QString &text, const QString &pattern, bool caseSensitive)>;
using SortKindRule = std::function<SortKind(int column)>;
// The text a cell is sorted by, from the text it holds: for a column whose cells show a value
// other than the one they stand for (an empty cell for 0).
using SortTextRule = std::function<QString(int column, const QString &held)>;
// Asked before the teacher moves the current cell to another row (real rows); false keeps the
// current row.
using RowChangeHook = std::function<bool(int fromRow, int toRow)>;

// The texts of the search bar below a grid. "%d" in resultFormat stands for the current match
// and the number of matches, in this order.
struct SearchFooterTexts {
    QString findNext = QStringLiteral("Find &next");
    QString findPrevious = QStringLiteral("Find &previous");
    QString highlight = QStringLiteral("Highlight");
    QString closeHint = QStringLiteral("Close");
    QString findNextHint = QStringLiteral("Find next");
    QString findPreviousHint = QStringLiteral("Find previous");
    QString highlightHint = QStringLiteral("Highlight matches");
    QString matchCase = QStringLiteral("Match case");
    QString resultFormat = QStringLiteral("(%d of %d)");
};

// What a footer field of a printed page shows.
enum class PrintField { None, Date, Time, Page };

struct PrintLayout {
    QString title;
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
    QString timeFormat = QStringLiteral("hh:mm");
    PrintField footerLeft = PrintField::None;
    PrintField footerCenter = PrintField::Page;
    PrintField footerRight = PrintField::Date;
    QFont cellFont = QFont(QStringLiteral("Arial"), 10);
    QFont fixedFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    QFont titleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    QFont footerFont = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    bool centered = false;
    // Header texts of the columns that identify a row; when the columns do not fit the paper,
    // these are repeated on every further column page.
    QStringList keyColumns;
    QString previewCaption = QStringLiteral("Vorschau");
    QString previousText = QStringLiteral("zurück");
    QString nextText = QStringLiteral("vor");
    QString printText = QStringLiteral("Drucken");
    QString setupText = QStringLiteral("Drucker einrichten");
    QString closeText = QStringLiteral("Schließen");
};

} // namespace grid
