// startbare: the yardstick of startbench. A bare Qt main window with a menu, a tool bar, a
// table, a chart and a status bar, linked against the same Qt widgets and charts libraries
// as the program, ended after its first paint.
#include "FirstPaint.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Datei"))->addAction(QStringLiteral("Öffnen"));
    window.addToolBar(QStringLiteral("Start"))->addAction(QStringLiteral("Laden"));
    auto *splitter = new QSplitter(&window);
    auto *table = new QTableWidget(20, 10, splitter);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Klasse")));
    auto *chart = new QChartView(new QChart, splitter);
    chart->setMinimumWidth(200);
    window.setCentralWidget(splitter);
    window.statusBar()->showMessage(QStringLiteral("Bereit"));
    window.resize(1024, 700);
    FirstPaint first;
    window.installEventFilter(&first);
    window.show();
    return app.exec();
}
