/*
 * Checks that Qt's own texts come out in Persian once QtTranslations is installed: a line edit's
 * context menu, the widget file dialog's list and labels, and the picker's dialog. initTestCase
 * skips the whole case when Qt's folder has no qtbase_fa.qm. It installs the catalogues and sets
 * the default locale to US English, so Persian seen in the widgets comes from the catalogues and
 * not from the locale. The last test removes the application's translators, installs from a
 * temporary folder, then installs from Qt's folder again, so it leaves things as it found them.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "DateConvert/DateHelper.h"
#include "Platform/FilePicker.h"
#include "Platform/QtTranslations.h"

namespace {
// Judged by the first letter alone: digits and punctuation before it are passed over, and text
// with no letter counts as not Persian.
bool startsPersian(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return c.script() == QChar::Script_Arabic;
    }
    return false;
}

// The texts of a field's own context menu, as Qt's catalogues give them now.
QStringList contextMenuTexts()
{
    QLineEdit field;
    field.setText(QStringLiteral("abc"));
    // Built afresh on each call, so the menu shows whatever translators are installed at that
    // moment; the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Starts a pick whose answer is never read and swallows any exception; the test closes the dialog
// itself.
QCoro::Task<> pickOnce(QtFilePicker *picker, QWidget *parent)
{
    try {
        co_await picker->pickFile(parent, {});
    } catch (...) {
    }
}
} // namespace

class QtTranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(folder + QStringLiteral("/qtbase_fa.qm")))
            QSKIP("Qt's Persian translations are not installed (qt6-translations-l10n)");
        // True when catalogues were found, as the last test compares it with `persian`.
        QVERIFY(QtTranslations::install(qApp));
        // As the client starts: English formats for what the screens format themselves.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void aFieldsContextMenuIsPersian()
    {
        const QStringList texts = contextMenuTexts();
        QVERIFY(!texts.isEmpty());
        for (const QString &text : texts)
            QVERIFY2(startsPersian(text), qPrintable(texts.join(QLatin1Char('|'))));
        // A mnemonic inside a word would shape its letter apart ("ب رش"): the texts carry none.
        for (const QString &text : texts)
            QVERIFY2(!text.contains(QLatin1Char('&')), qPrintable(text));
        // "برش" must be among the texts, so the menu is not just any Arabic-script text.
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QStringLiteral("برش")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    // Qt's list reads the system's locale and the MIME types' default language: its columns are
    // Persian all the same, the dates Jalali, while the application's own locale stays English.
    void theFileDialogsListIsPersian()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile csv(folder.filePath(QStringLiteral("students.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // 3000 bytes is about 2.9 kilobytes, so the size cell holds the Persian digit ۲ and the
        // unit's Persian name.
        csv.write(QByteArray(3000, 'x'));
        csv.close();
        // One file and one folder, so the list has exactly two rows.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("older")));

        QFileDialog dialog(nullptr, QString(), folder.path());
        // Qt's own widget dialog, whose tree view can be found by its object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QtTranslations::localise(&dialog);
        dialog.show();
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
        QMap<QString, QStringList> rows;
        for (int row = 0; row < 2; ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << model->index(row, column, view->rootIndex()).data().toString();
            // Keyed by the name column, so the checks don't rest on the order of the two rows.
            rows.insert(cells.first(), cells);
        }
        const QStringList file = rows.value(QStringLiteral("students.csv"));
        const QStringList older = rows.value(QStringLiteral("older"));
        QVERIFY2(file.size() == 4 && older.size() == 4, qPrintable(rows.keys().join(QLatin1Char('|'))));
        QVERIFY2(file[1].contains(QStringLiteral("۲")) && file[1].contains(QStringLiteral("کیلوبایت")),
                 qPrintable(file[1]));
        QVERIFY2(file[2].contains(QStringLiteral("csv")) && startsPersian(file[2]), qPrintable(file[2]));
        QCOMPARE(older[2], QStringLiteral("پوشه"));
        const QString today = DateHelper::persianDateOf(QDate::currentDate());
        // Yesterday's date is accepted too, for a file written just before midnight.
        QVERIFY2(file[3].startsWith(today) ||
                     file[3].startsWith(DateHelper::persianDateOf(QDate::currentDate().addDays(-1))),
                 qPrintable(file[3]));
        // Localising the dialog has left the application's default locale English.
        QCOMPARE(QLocale().language(), QLocale::English);
    }

    void theFileDialogIsPersianAndOpensInTheUsersFolder()
    {
        QWidget window;
        window.show();
        QtFilePicker picker;
        pickOnce(&picker, &window);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<QFileDialog *>()) && dialog->isVisible());
        auto *lookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QVERIFY2(startsPersian(lookIn->text()), qPrintable(lookIn->text()));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Cancel));
        const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        QVERIFY2(startsPersian(cancel), qPrintable(cancel));
        QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(QtFilePicker::startFolder()).absolutePath());
        // The start folder is not the working folder, so the dialog does not open where the
        // program was started.
        QVERIFY(QtFilePicker::startFolder() != QDir::currentPath());
        dialog->reject();
        // Waiting until the dialog is gone lets pickOnce end before the picker and the window
        // leave scope.
        QTRY_VERIFY(!window.findChild<QFileDialog *>());
    }

    // Laid out module by module (Qt's own folder, the cross build's install) or merged into one
    // qt_fa.qm (Qt's deploy step on Windows): Qt's texts are Persian either way.
    void theCataloguesAreFoundHoweverTheyAreLaidOut_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("persian");
        QTest::newRow("module by module") << QStringList{"qtbase_fa.qm", "qtmultimedia_fa.qm"} << true;
        QTest::newRow("merged by the deploy step") << QStringList{"qt_fa.qm"} << true;
        QTest::newRow("none") << QStringList{} << false;
    }
    void theCataloguesAreFoundHoweverTheyAreLaidOut()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, persian);
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString &file : files) {
            // The merged catalogue holds qtbase's texts and the others'; qtbase's alone stands in.
            const QString source = file == QStringLiteral("qt_fa.qm") ? QStringLiteral("qtbase_fa.qm") : file;
            QVERIFY(QFile::copy(qtFolder + QLatin1Char('/') + source, folder.filePath(file)));
        }
        // A translator leaves the application as it goes.
        qDeleteAll(qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
        // With no translator left, the menu has no Persian.
        QCOMPARE(contextMenuTexts().join(QLatin1Char('|')).contains(QStringLiteral("برش")), false);

        // Only the given folder is read; the result says whether any catalogue was found there.
        QCOMPARE(QtTranslations::install(qApp, folder.path()), persian);
        const QString texts = contextMenuTexts().join(QLatin1Char('|'));
        QVERIFY2(texts.contains(QStringLiteral("برش")) == persian, qPrintable(texts));

        // Back to Qt's own catalogues for whatever runs after this.
        qDeleteAll(qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
        QVERIFY(QtTranslations::install(qApp));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "tst_qttranslations.moc"
