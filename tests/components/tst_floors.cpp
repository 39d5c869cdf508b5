/*
 * Checks the layering of src/ in three tests. Every first-level folder under the source tree must
 * be one of the listed floors. No quoted include in a floor's files may reach a folder ranked
 * higher in the list. Files in the State folder may neither include a Qt Widgets header nor name a
 * widget class. The same path cutter is applied to file paths relative to the source root and to
 * include targets, so includes are expected to be written relative to src/. SOURCE_TREE is a
 * compile-time string naming that root.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QtTest>

// The folders of src/ are floors: a file includes its own floor and the floors below, never one
// above, so that no folder needs what is built on top of it.
namespace {

// Lowest first.
const QStringList Floors = {QStringLiteral("Platform"),  QStringLiteral("Message"),     QStringLiteral("Server"),
                            QStringLiteral("ListItem"),  QStringLiteral("DateConvert"), QStringLiteral("State"),
                            QStringLiteral("Component"), QStringLiteral("Chat"),        QStringLiteral("Activity")};

// Returns the text before the first slash, or an empty string when there is none. For example,
// "State/Foo.h" gives "State", while "main.cpp" gives an empty string, which matches no floor.
QString folderOf(const QString &relativePath)
{
    const qsizetype slash = relativePath.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.left(slash);
}

} // namespace

class FloorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFolderIsAFloor()
    {
        // Only folders directly under the root are listed; files at the root and deeper folders
        // play no part in this check.
        const QStringList folders = QDir(QStringLiteral(SOURCE_TREE)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &folder : folders)
            QVERIFY2(Floors.contains(folder), qPrintable(folder + QStringLiteral(" has no floor")));
        // With the loop above, this makes folders and floors the same set: each folder is a floor,
        // and since folder names are unique and the list holds no repeats, equal counts leave no
        // floor without its folder.
        QCOMPARE(folders.size(), Floors.size());
    }

    void noIncludeRunsUp()
    {
        // Only quoted includes are captured, so angle-bracket includes of Qt and the standard
        // library never enter the check. MultilineOption lets ^ match at the start of each line.
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        const QDir root(QStringLiteral(SOURCE_TREE));
        QStringList upward;
        int checked = 0;
        QDirIterator files(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = root.relativeFilePath(files.next());
            // The rank of the file's own floor is its index in Floors, lowest first.
            const qsizetype floor = Floors.indexOf(folderOf(path));
            if (floor < 0)
                continue; // main.cpp and MyApp stand above every floor
            QFile file(root.filePath(path));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString target = matches.next().captured(1);
                ++checked;
                // A target with no folder or an unknown one gives -1 and is never flagged, and a
                // same or lower floor passes. For example, a State file (index 5) including
                // "Chat/X.h" (index 7) is recorded.
                if (Floors.indexOf(folderOf(target)) > floor)
                    upward << path + QStringLiteral(" -> ") + target;
            }
        }
        // Guards against a vacuous pass: a wrong SOURCE_TREE or a pattern that stops matching
        // would also leave upward empty.
        QVERIFY(checked > 100);
        // All upward edges are reported in one failure, one per line.
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QLatin1Char('\n'))));
    }

    // Screen state is tested without a window: it names no widget, so a page binds to it and
    // not the other way round.
    void screenStateNamesNoWidget()
    {
        // The installed QtWidgets header folder serves as the list of widget header names, so an
        // include such as <QLabel> is caught by a file of that name existing there.
        const QDir widgets(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
        if (!widgets.exists(QStringLiteral("QWidget")))
            QSKIP("the QtWidgets headers are not installed here");
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*<([^>]+)>"),
                                                QRegularExpression::MultilineOption);
        // The word boundaries keep longer names such as QWidgetItem from matching QWidget, while
        // Abstract\w*View covers every QAbstract…View class.
        static const QRegularExpression widgetName(QStringLiteral("\\bQ(Widget|Dialog|Abstract\\w*View)\\b"));
        const QDir state(QStringLiteral(SOURCE_TREE "/State"));
        // Only files directly in State are read, not subfolders; the empty check below stops a
        // wrong path from passing silently.
        const QStringList files = state.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        QStringList named;
        for (const QString &name : files) {
            QFile file(state.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = include.globalMatch(text);
            while (matches.hasNext()) {
                const QString header = matches.next().captured(1);
                // Catches both the module form <QtWidgets/…> and a bare class header found in the
                // installed folder.
                if (header.startsWith(QStringLiteral("QtWidgets")) || widgets.exists(header))
                    named << name + QStringLiteral(" -> ") + header;
            }
            // A widget can be named without its header, through a forward declaration for example,
            // so the whole text is searched; this also matches names inside comments.
            if (text.contains(widgetName))
                named << name + QStringLiteral(" names a widget");
        }
        QVERIFY2(named.isEmpty(), qPrintable(named.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(FloorsTest)
#include "tst_floors.moc"
