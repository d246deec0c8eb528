// The learning groups beside the grade grid and the grade distribution: which groups the open
// file has, how many of their shown rows have which grade, and the bar chart of the grades of
// all shown rows. Both always describe the rows that the grade grid shows.

#include "forms/main/mJQVMain.h"

#include "core/JQVGridUtils.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Text.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCollator>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QScopeGuard>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>

namespace {

const QStringList &groupHeaders()
{
    static const QStringList h{QStringLiteral("#"),   QStringLiteral("Kl./Jg."), QStringLiteral("Fa."),
                               QStringLiteral("Ku."), QStringLiteral("6"),       QStringLiteral("5"),
                               QStringLiteral("4"),   QStringLiteral("3"),       QStringLiteral("2"),
                               QStringLiteral("1"),   QStringLiteral("DS."),     QStringLiteral("A."),
                               QStringLiteral("GA.")};
    return h;
}

constexpr int GroupColumns = 13;
constexpr int ColA = 11;
constexpr int ColGA = 12;

// The bars run from 6 on the left to 1 on the right; their colours, one set each.
constexpr int BarGrades[6] = {6, 5, 4, 3, 2, 1};

// Trimmed as TrimStr trims (every character up to 32 at both ends), without a copy.
QStringView trimmedView(const QString &S)
{
    qsizetype a = 0, b = S.size();
    while (a < b && S[a].unicode() <= 32)
        ++a;
    while (b > a && S[b - 1].unicode() <= 32)
        --b;
    return QStringView(S).mid(a, b - a);
}

// Field separator that no cell text holds.
constexpr QChar KeySep(0x1F);

QString hashKey(const QString &A, const QString &B, const QString &C = QString())
{
    return A + KeySep + B + KeySep + C;
}

void buildKey(QString &Key, QStringView A, QStringView B, QStringView C = {})
{
    Key.clear();
    Key.append(A).append(KeySep).append(B).append(KeySep).append(C);
}

// The four cells of a row that make its learning group, as the grid holds them.
struct RohGruppe {
    QString Klasse, Fach, Kurs, JG;
    bool operator==(const RohGruppe &) const = default;
};

size_t qHash(const RohGruppe &G, size_t Seed = 0)
{
    return qHashMulti(Seed, G.Klasse, G.Fach, G.Kurs, G.JG);
}

void resetEntry(tNotenverteilung &E)
{
    E.GAnzahl = 0;
    E.Schnitt = 0;
    E.NAnzahl = 0;
    E.Verteilung.fill(0);
}

double average(const tNotenverteilung &E)
{
    qint64 sum = 0, count = 0;
    for (int g = 1; g <= 6; ++g) {
        sum += qint64(g) * E.Verteilung[g];
        count += E.Verteilung[g];
    }
    return count > 0 ? double(sum) / double(count) : 0.0;
}

// Grade colours, one stacked set per colour; a bar takes its value in its colour's set only.
QList<QColor> barColors()
{
    QList<QColor> colors;
    for (int g : BarGrades)
        if (!colors.contains(NoteColor(g)))
            colors.append(NoteColor(g));
    return colors;
}

} // namespace

int NotenZahl(QStringView G)
{
    if (G.isEmpty())
        return 0;
    int at = 0;
    if (G[0] == u'E')
        at = 1;
    if (at >= G.size())
        return 0;
    const QChar c = G[at];
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

QString LerngruppenSchluessel(const QString &Klasse, const QString &Fach, const QString &Kurs,
                              const QString &JG)
{
    if (Kurs.isEmpty())
        return Klasse + ListSep + Fach + ListSep;
    if (Kurs.startsWith(u'_'))
        return ListSep + Fach + ListSep + Kurs;
    return JG + ListSep + Fach + ListSep + Kurs;
}

int FindLerngruppe(const QList<tNotenverteilung> &LGV, int N, const QString &Klasse, const QString &Fach,
                   const QString &Kurs, const QString &JG)
{
    const int n = std::min(N, int(LGV.size()));
    for (int j = 0; j < n; ++j) {
        const tNotenverteilung &E = LGV[j];
        if (E.FA != Fach)
            continue;
        if (!Kurs.isEmpty() && E.KU != Kurs)
            continue;
        if (!Kurs.startsWith(u'_') && E.JG != (Kurs.isEmpty() ? Klasse : JG))
            continue;
        return j + 1;
    }
    return -1;
}

TLerngruppenIndex::TLerngruppenIndex(const QList<tNotenverteilung> &LGV)
{
    // Each table keeps the first entry of a key, as the search in list order finds it: the
    // entries are entered from the last to the first.
    for (int j = int(LGV.size()) - 1; j >= 0; --j) {
        const tNotenverteilung &E = LGV[j];
        m_kurs.insert(hashKey(E.JG, E.FA, E.KU), j + 1);
        m_klasse.insert(hashKey(E.JG, E.FA), j + 1);
        m_ohneJG.insert(hashKey(E.FA, E.KU), j + 1);
    }
}

int TLerngruppenIndex::Find(QStringView Klasse, QStringView Fach, QStringView Kurs, QStringView JG) const
{
    if (Kurs.isEmpty()) {
        buildKey(m_key, Klasse, Fach);
        return m_klasse.value(m_key, -1);
    }
    if (Kurs.startsWith(u'_')) {
        buildKey(m_key, Fach, Kurs);
        return m_ohneJG.value(m_key, -1);
    }
    buildKey(m_key, JG, Fach, Kurs);
    return m_kurs.value(m_key, -1);
}

void TNotenZeilen::Prepare(const grid::Grid &Grid, const QList<tNotenverteilung> &LGV)
{
    const tSpalten &S = JQVDat.Spalten;
    const QList<int> columns{S.Klasse, S.Fach, S.Kurs, S.JG, S.Noten};
    QStringList groups;
    groups.reserve(3 * LGV.size());
    for (const tNotenverteilung &E : LGV)
        groups << E.JG << E.FA << E.KU;
    if (&Grid != m_grid || columns != m_columns || groups != m_groups) {
        m_columns = columns;
        m_groups = std::move(groups);
        m_rows.clear();
        m_index.reset();
        m_recent.Clear();
    }
    m_grid = &Grid;
    m_lgv = &LGV;
    m_rows.resize(Grid.rowCount());
}

const TNotenZeilen::Zeile &TNotenZeilen::Row(int Row)
{
    Zeile &z = m_rows[Row];
    const quint64 stamp = m_grid->rowStamp(Row);
    if (z.stamp == stamp)
        return z;
    const grid::Grid &G = *m_grid;
    const tSpalten &S = JQVDat.Spalten;
    z.stamp = stamp;
    z.gruppe = -1;
    if (S.JG >= 0 && S.Fach >= 0 && S.Kurs >= 0) {
        if (!m_index)
            m_index.emplace(*m_lgv);
        const TGruppenCache<int>::Zellen cells{&G.cellText(S.Klasse, Row), &G.cellText(S.Fach, Row),
                                               &G.cellText(S.Kurs, Row), &G.cellText(S.JG, Row)};
        if (const int *known = m_recent.Find(cells)) {
            z.gruppe = *known;
        } else {
            z.gruppe = m_index->Find(trimmedView(*cells[0]), trimmedView(*cells[1]), trimmedView(*cells[2]),
                                     trimmedView(*cells[3]));
            m_recent.Keep(cells, z.gruppe);
        }
    }
    const QStringView note = trimmedView(G.cellText(S.Noten, Row));
    z.note = note.isEmpty() ? qint8(-1) : qint8(NotenZahl(note));
    return z;
}

void CalcNotenverteilung(tNotenverteilung &NV, QList<tNotenverteilung> &LGV, const grid::Grid &Grid,
                         const grid::Grid &LGGrid, TNotenZeilen *Zeilen)
{
    resetEntry(NV);

    // One entry for every group row, however many there are.
    const int N = std::max(0, LGGrid.rowCount() - 1);
    LGV = QList<tNotenverteilung>(N);
    for (int j = 0; j < N; ++j) {
        tNotenverteilung &E = LGV[j];
        E.JG = TrimStr(LGGrid.cell(1, j + 1));
        E.FA = TrimStr(LGGrid.cell(2, j + 1));
        E.KU = TrimStr(LGGrid.cell(3, j + 1));
    }

    if (JQVDat.Spalten.Noten < 0)
        return;
    TNotenZeilen fresh;
    TNotenZeilen &rows = Zeilen ? *Zeilen : fresh;
    rows.Prepare(Grid, LGV);

    for (int d = Grid.fixedRows(); d < Grid.shownRowCount(); ++d) {
        const TNotenZeilen::Zeile &z = rows.Row(Grid.realRow(d));
        tNotenverteilung *E = z.gruppe > 0 ? &LGV[z.gruppe - 1] : nullptr;
        if (E)
            ++E->GAnzahl;
        if (z.note < 0)
            continue;
        const int n = z.note;
        if (n >= 1 && n <= 6) {
            if (E)
                ++E->Verteilung[n];
            ++NV.Verteilung[n];
        }
        ++NV.NAnzahl;
        if (E)
            ++E->NAnzahl;
    }

    NV.Schnitt = average(NV);
    for (tNotenverteilung &E : LGV)
        E.Schnitt = average(E);
}

void ShowLGVerteilung(const QList<tNotenverteilung> &LGV, grid::Grid &LGGrid, TLGAnzeige *Shown)
{
    if (Shown) {
        Shown->stamps.resize(LGGrid.rowCount());
        Shown->figures.resize(LGGrid.rowCount());
    }
    // Each group row is written cell by cell: the view hears of it once.
    LGGrid.beginCellChanges();
    const auto announced = qScopeGuard([&LGGrid] { LGGrid.endCellChanges(); });
    for (int p = 1; p < LGGrid.rowCount() && p <= LGV.size(); ++p) {
        const tNotenverteilung &E = LGV[p - 1];
        if (Shown && Shown->stamps[p] == LGGrid.rowStamp(p) && Shown->figures[p] == E)
            continue;
        for (int i = 0; i < 6; ++i)
            LGGrid.setCell(4 + i, p, IntToStrNonZero(E.Verteilung[6 - i]));
        LGGrid.setCell(10, p, E.Schnitt == 0 ? QString() : FloatToFixed(3, 2, E.Schnitt));
        LGGrid.setCell(ColA, p, IntToStrNonZero(E.NAnzahl));
        LGGrid.setCell(ColGA, p, IntToStrNonZero(E.GAnzahl));
        // The green mark of the fixed column follows the figures just written.
        LGGrid.repaintRow(p);
        if (Shown) {
            Shown->stamps[p] = LGGrid.rowStamp(p);
            Shown->figures[p] = E;
        }
    }
}

int WertAchsenSchritt(int Max, int Steps)
{
    Steps = std::max(1, Steps);
    for (int base = 1;; base *= 10)
        for (int m : {1, 2, 5})
            if (Max <= Steps * m * base || base > 100000000)
                return m * base;
}

QString NotenverteilungTitel(const tNotenverteilung &NV)
{
    return QStringLiteral("Notenverteilung (Schnitt: ") + FloatToFixed(3, 2, NV.Schnitt) +
           QStringLiteral(")");
}

// --- the window's part -------------------------------------------------------------------------

void TFJQV::ConnectLerngruppen()
{
    grid::Grid &G = *asgLeistungsgruppen;
    G.setRowSelect(true);
    G.setGridHint(QStringLiteral("Lerngruppen"));
    G.setCellCallback([this](grid::CellLook &L) { asgLeistungsgruppenGetCellLook(L); });
    connect(&G, &grid::Grid::cellDoubleClicked, this, [this](int, int Row) {
        if (Row > 0)
            Action_LDFilterDoExecute(asgLeistungsgruppen);
    });
    connect(&G, &grid::Grid::cellRightClicked, this, [this](int Col, int Row) {
        if (Col == 0 && Row == 0)
            ClearLDFilter();
    });

    QChart *chart = ChartLDVerteilung->chart();
    chart->setBackgroundBrush(Qt::white);
    // The chart sits in a narrow panel: small fonts keep the title and the grade words whole.
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(8);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setMargins(QMargins(2, 2, 2, 2));
    QFont small = chart->titleFont();
    small.setBold(false);
    small.setPointSize(7);
    chart->setTitleBrush(Qt::black);
    ChartLDVerteilung->setStatusTip(QStringLiteral("Notenverteilung"));
    ChartLDVerteilung->viewport()->installEventFilter(this);

    QStringList categories;
    for (int g : BarGrades)
        categories << NoteWord(g);
    for (const QColor &c : barColors()) {
        auto *set = new QBarSet(QString());
        set->setColor(c);
        set->setBorderColor(c);
        for (int i = 0; i < 6; ++i)
            set->append(0);
        Series1->append(set);
    }
    Series1->setLabelsVisible(false);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(categories);
    axisX->setLabelsFont(small);
    axisX->setLabelsAngle(-90);
    chart->addAxis(axisX, Qt::AlignBottom);
    Series1->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    axisY->setTickInterval(1);
    axisY->setRange(0, 1);
    axisY->setLabelsFont(small);
    // A number cut to "..." tells the teacher nothing; the step keeps the numbers apart instead.
    axisY->setTruncateLabels(false);
    chart->addAxis(axisY, Qt::AlignLeft);
    Series1->attachAxis(axisY);
    for (int i = 0; i < 6; ++i) {
        auto *mark = new QGraphicsSimpleTextItem(chart);
        mark->setFont(small);
        mark->setZValue(10);
        NotenMarken.append(mark);
    }
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        FitWertAchse();
        PlaceNotenMarken();
    });
}

void TFJQV::asgLeistungsgruppenGetCellLook(grid::CellLook &L) const
{
    if (L.column != 0 || L.row < 1)
        return;
    const grid::Grid &G = *asgLeistungsgruppen;
    const qint64 a = StrToInt64Default(TrimStr(G.cell(ColA, L.row)), 0);
    const qint64 ga = StrToInt64Default(TrimStr(G.cell(ColGA, L.row)), 0);
    if (ga > 0 && ga == a) {
        L.style.background = ColorFromTColor(0x008000);
        L.style.foreground = ColorFromTColor(0xFFFFFF);
    }
}

void TFJQV::InitLeistungsgruppenGrid()
{
    grid::Grid &G = *asgLeistungsgruppen;
    G.setColumnCount(GroupColumns);
    G.setRowCount(2);
    G.setFixedColumns(1);
    G.setFixedRows(1);
    G.clearCells();
    const QStringList &h = groupHeaders();
    for (int c = 0; c < GroupColumns; ++c)
        G.setCell(c, 0, h[c]);
    G.autoSizeColumns(10);
}

void TFJQV::FillLeistungsgruppen()
{
    QStringList &groups = JQVDat.slLeistungsGruppen;
    groups.clear();
    const grid::Grid &L = *asgLeistungsdaten;
    const tSpalten &S = JQVDat.Spalten;
    QSet<QString> seen;
    // Many rows share their four cells: only the first row of each such set builds its key.
    QSet<RohGruppe> rows;
    TGruppenCache<bool> recent; // rows whose four cells are in rows already
    for (int d = L.fixedRows(); d < L.shownRowCount(); ++d) {
        const int r = L.realRow(d);
        auto cell = [&L, r](int Col) { return &L.cellText(Col, r); };
        const TGruppenCache<bool>::Zellen cells{cell(S.Klasse), cell(S.Fach), cell(S.Kurs), cell(S.JG)};
        if (recent.Find(cells))
            continue;
        recent.Keep(cells, true);
        RohGruppe g{*cells[0], *cells[1], *cells[2], *cells[3]};
        const qsizetype knownRows = rows.size();
        rows.insert(g);
        if (rows.size() == knownRows)
            continue;
        const QString key = LerngruppenSchluessel(TrimStr(g.Klasse), TrimStr(g.Fach), TrimStr(g.Kurs),
                                                  TrimStr(g.JG));
        const qsizetype known = seen.size();
        seen.insert(UpperStr(TrimStr(key)));
        if (seen.size() != known)
            groups.append(key);
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    if (QToolButton *b = RibbonButton(Action_LDFilterDo))
        b->setEnabled(!groups.isEmpty());

    InitLeistungsgruppenGrid();
    if (groups.isEmpty())
        return;
    grid::Grid &G = *asgLeistungsgruppen;
    G.beginUpdate();
    G.setRowCount(1 + int(groups.size()));
    for (int i = 0; i < groups.size(); ++i) {
        G.setCell(0, i + 1, QString::number(i + 1));
        for (int f = 1; f <= 3; ++f)
            G.setCell(f, i + 1, GetToken(f, ListSep, groups[i]));
    }
    G.endUpdate();
    G.autoSizeColumns(10);
}

void TFJQV::UpdateNotenverteilung(bool AutoSize)
{
    if (AutoSize) {
        asgLeistungsdaten->autoSizeColumns(4);
        asgLeistungsdaten->autoSizeRows(0);
    }
    QList<tNotenverteilung> LGV;
    if (!NotenZeilen)
        NotenZeilen = std::make_unique<TNotenZeilen>();
    // A recount reads a row again only when one of the cells it counts by changed.
    const tSpalten &S = JQVDat.Spalten;
    QList<int> counted;
    for (int c : {S.Klasse, S.Fach, S.Kurs, S.JG, S.Noten})
        if (c >= 0)
            counted << c;
    asgLeistungsdaten->setStampColumns(counted);
    CalcNotenverteilung(JQVDat.NotenVerteilung, LGV, *asgLeistungsdaten, *asgLeistungsgruppen,
                        NotenZeilen.get());
    ShowNotenverteilung(JQVDat.NotenVerteilung);
    if (!LGAnzeige)
        LGAnzeige = std::make_unique<TLGAnzeige>();
    ShowLGVerteilung(LGV, *asgLeistungsgruppen, LGAnzeige.get());
}

void TFJQV::ShowNotenverteilung(const tNotenverteilung &NV)
{
    // The chart lays itself out anew after every change it hears of, so only what differs is
    // handed to it: after one grade entry that is two bars and mostly the title.
    QChart *chart = ChartLDVerteilung->chart();
    const QString title = NotenverteilungTitel(NV);
    const bool newTitle = chart->title() != title;
    if (newTitle)
        chart->setTitle(title);
    const QList<QColor> colors = barColors();
    const QList<QBarSet *> sets = Series1->barSets();
    int top = 1;
    for (int i = 0; i < 6; ++i) {
        const int g = BarGrades[i];
        const int value = NV.Verteilung[g];
        top = std::max(top, value);
        for (int s = 0; s < sets.size(); ++s) {
            const int v = colors.value(s) == NoteColor(g) ? value : 0;
            if (sets[s]->at(i) != v)
                sets[s]->replace(i, v);
        }
        NotenMarken[i]->setText(QString::number(value));
    }
    bool newRange = false;
    for (QAbstractAxis *axis : Series1->attachedAxes())
        if (auto *y = qobject_cast<QValueAxis *>(axis))
            if (y->min() != 0 || y->max() != top + 1) {
                // The step first: a range of thousands at the step of a small one would make
                // thousands of marks, each one a drawn item, before the step is widened.
                FitWertAchse(top + 1);
                y->setRange(0, top + 1);
                newRange = true;
            }
    FitWertAchse();
    // A new title makes the chart lay itself out in a later round of the event loop, often after
    // it has been painted with the new bars: laid out now, it is painted once. A new range may
    // need a wider axis for its numbers, which the chart does not find out by itself.
    if ((newTitle || newRange) && chart->layout()) {
        chart->layout()->invalidate();
        chart->layout()->activate();
    }
    PlaceNotenMarken();
}

void TFJQV::FitWertAchse(int Max)
{
    QChart *chart = ChartLDVerteilung->chart();
    for (QAbstractAxis *axis : Series1->attachedAxes())
        if (auto *y = qobject_cast<QValueAxis *>(axis)) {
            // Whole steps of 1 while their numbers stand apart in the chart's height; else the
            // next step of 1, 2, 5, 10, 20, ... that gives them room, and never more than about
            // ten marks, each one a drawn item.
            const int line = QFontMetrics(y->labelsFont()).height() + 2;
            const int room = chart->plotArea().height() > 0 ? int(chart->plotArea().height()) / line : 10;
            const int step = WertAchsenSchritt(Max >= 0 ? Max : int(y->max()), std::clamp(room, 1, 10));
            if (y->tickInterval() != step)
                y->setTickInterval(step);
        }
}

void TFJQV::PlaceNotenMarken()
{
    QChart *chart = ChartLDVerteilung->chart();
    const QList<QBarSet *> sets = Series1->barSets();
    for (int i = 0; i < NotenMarken.size(); ++i) {
        qreal value = 0;
        for (QBarSet *s : sets)
            value += s->at(i);
        // Above the bar's middle top, in the bar's category.
        const QPointF top = chart->mapToPosition(QPointF(i, value), Series1);
        QGraphicsSimpleTextItem *mark = NotenMarken[i];
        const QRectF r = mark->boundingRect();
        mark->setPos(top.x() - r.width() / 2, top.y() - r.height() - 1);
    }
}
