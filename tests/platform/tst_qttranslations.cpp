#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "Platform/FilePicker.h"
#include "Platform/QtTranslations.h"

namespace {
bool startsPersian(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return c.script() == QChar::Script_Arabic;
    }
    return false;
}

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
        QVERIFY(QtTranslations::install(qApp));
    }

    void aFieldsContextMenuIsPersian()
    {
        QLineEdit field;
        field.setText(QStringLiteral("abc"));
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        QVERIFY(!texts.isEmpty());
        for (const QString &text : texts)
            QVERIFY2(startsPersian(text), qPrintable(texts.join(QLatin1Char('|'))));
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
        QVERIFY(QtFilePicker::startFolder() != QDir::currentPath());
        dialog->reject();
        QTRY_VERIFY(!window.findChild<QFileDialog *>());
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "tst_qttranslations.moc"
