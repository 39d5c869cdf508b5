// The screenshot tour: a PNG of every screen of the tour in one folder.
//   screen-tour OUTDIR

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

#include "ScreenTour.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen-tour OUTDIR\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screen-tour: cannot make %s\n", argv[1]);
        return 1;
    }
    int saved = 0;
    const QStringList problems = ScreenTour::walk([&](const QString &name, QWidget *window) {
        if (window->grab().toImage().save(folder.filePath(name + QStringLiteral(".png")), "PNG"))
            ++saved;
        else
            std::fprintf(stderr, "screen-tour: %s not saved\n", qPrintable(name));
    });
    for (const QString &problem : problems)
        std::fprintf(stderr, "screen-tour: %s\n", qPrintable(problem));
    std::printf("screen-tour: %d screens in %s\n", saved, qPrintable(folder.absolutePath()));
    return problems.isEmpty() ? 0 : 1;
}
