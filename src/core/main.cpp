#include "platform/ui/Application.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("GVQ-Tabrix"));
    app.installGermanTranslations();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("GVQ-Tabrix"));
    window.show();
    return app.exec();
}
