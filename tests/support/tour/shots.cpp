// The screenshot tour: a PNG of every screen of the tour in one folder, for each window size
// asked, and index.tsv beside them (file name, class shown, window size, scale; one line per
// picture). The display scale is the process's own (QT_SCALE_FACTOR); a run appends to an
// index that is already there, so runs at several scales share one folder.
//   screen-tour OUTDIR [WIDTHxHEIGHT ...]      (default 1280x800)

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

#include "ScreenTour.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen-tour OUTDIR [WIDTHxHEIGHT ...]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screen-tour: cannot make %s\n", argv[1]);
        return 1;
    }
    QList<QSize> sizes;
    static const QRegularExpression sizeForm(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (int i = 2; i < argc; ++i) {
        const QRegularExpressionMatch match = sizeForm.match(QString::fromLocal8Bit(argv[i]));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "screen-tour: %s is no WIDTHxHEIGHT\n", argv[i]);
            return 2;
        }
        sizes << QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    if (sizes.isEmpty())
        sizes << QSize(1280, 800);

    QFile index(folder.filePath(QStringLiteral("index.tsv")));
    const bool fresh = !index.exists();
    if (!index.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "screen-tour: cannot write %s\n", qPrintable(index.fileName()));
        return 1;
    }
    QTextStream lines(&index);
    if (fresh)
        lines << "file\tclass\twindow\tscale\n";
    const qreal scale = app.devicePixelRatio();
    const QString scaleText = QString::number(scale);
    int saved = 0;
    bool failed = false;
    for (const QSize size : sizes) {
        const QString window = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QString prefix = window + (scale == 1 ? QString() : QStringLiteral("@") + scaleText) + QLatin1Char('-');
        const QStringList problems = ScreenTour::walk(
            [&](const QString &name, const QString &kind, QWidget *shown) {
                const QString file = prefix + name + QStringLiteral(".png");
                if (shown->grab().toImage().save(folder.filePath(file), "PNG")) {
                    ++saved;
                    lines << file << '\t' << kind << '\t' << window << '\t' << scaleText << '\n';
                } else {
                    std::fprintf(stderr, "screen-tour: %s not saved\n", qPrintable(file));
                }
            },
            size);
        for (const QString &problem : problems)
            std::fprintf(stderr, "screen-tour: %s: %s\n", qPrintable(window), qPrintable(problem));
        failed = failed || !problems.isEmpty();
    }
    std::printf("screen-tour: %d screens in %s\n", saved, qPrintable(folder.absolutePath()));
    return failed ? 1 : 0;
}
