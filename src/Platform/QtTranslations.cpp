/*
 * Installs Persian translators for Qt's own texts, and gives file dialogs Persian locale
 * formatting and columns. Each translator wraps a loaded catalogue and removes mnemonic marks from
 * every text it returns. When the icon provider's context has no text, the lookup also tries the
 * QFileDialog context. install tries the split catalogues first and the merged "qt" catalogue
 * second, and it records any success. localise changes a dialog only after a successful install,
 * so install must run first.
 */
#include "Platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Platform/Digits.h"
#include "Platform/JalaliConverter.h"

namespace {

// This is set by any successful install and never cleared. localise does nothing until it is set.
bool g_installed = false;

const QLocale &persian()
{
    static const QLocale locale(QLocale::Persian, QLocale::Iran);
    return locale;
}

// `text` without mnemonic marks; "&&" (a written ampersand) stays.
QString withoutMnemonics(const QString &text)
{
    // Without an ampersand there is nothing to strip, so the text comes back unchanged.
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString plain;
    plain.reserve(text.size());
    // Each lone '&' is dropped. A "&&" is copied whole, and the index skips its second mark. So
    // "Save && &Quit" becomes "Save && Quit", and a trailing '&' is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            plain += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            plain += QStringLiteral("&&");
            ++i;
        }
    }
    return plain;
}

// One catalogue, its texts without mnemonics. Texts Qt 6 asks for under a context the catalogue
// does not know yet are looked up where earlier versions of Qt kept them.
class PersianCatalogue : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool loadCatalogue(const QString &name, const QString &folder)
    {
        return _catalogue.load(persian(), name, QStringLiteral("_"), folder);
    }

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        // An empty result means the catalogue has no entry, and it passes through as empty.
        QString text = _catalogue.translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = _catalogue.translate("QFileDialog", sourceText, disambiguation, n);
        return withoutMnemonics(text);
    }

    // The wrapper loads nothing itself, so its emptiness is that of the inner catalogue.
    bool isEmpty() const override { return _catalogue.isEmpty(); }

private:
    QTranslator _catalogue;
};

// The file dialog's list reads the system's locale for sizes and dates and the MIME database's
// default language for types: its columns are given here in Persian.
class PersianFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only the display texts of the size, type and date columns are rewritten. The name
        // column, every other role and any non-file source model pass through.
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : size(files->size(source));
        case 2:
            if (info.isDir())
                return QCoreApplication::translate("QFileDialog", "Folder", "All other platforms");
            if (info.suffix().isEmpty())
                return QCoreApplication::translate("QFileDialog", "File");
            // For "a.pdf" this is the translated "%1 File" with "pdf" put in.
            return QCoreApplication::translate("QFileDialog", "%1 File").arg(info.suffix());
        case 3: {
            const QDateTime when = files->lastModified(source);
            // If the date cannot be converted, only a blank and the time remain. The digits of the
            // whole text are then made Persian.
            const auto jalali = JalaliConverter::fromGregorian(when.date());
            return Digits::persian((jalali ? jalali->text() : QString()) + QLatin1Char(' ') +
                                   when.toString(QStringLiteral("HH:mm")));
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static QString size(qint64 bytes)
    {
        constexpr qint64 Kilo = 1024;
        constexpr qint64 Mega = Kilo * 1024;
        constexpr qint64 Giga = Mega * 1024;
        // Units are binary. 1536 bytes shows as 1 KB by integer division, and 1572864 bytes shows
        // as 1.5 MB with one decimal.
        if (bytes >= Giga)
            return QCoreApplication::translate("QFileSystemModel", "%1 GB")
                .arg(persian().toString(double(bytes) / Giga, 'f', 2));
        if (bytes >= Mega)
            return QCoreApplication::translate("QFileSystemModel", "%1 MB")
                .arg(persian().toString(double(bytes) / Mega, 'f', 1));
        if (bytes >= Kilo)
            return QCoreApplication::translate("QFileSystemModel", "%1 KB").arg(persian().toString(bytes / Kilo));
        return QCoreApplication::translate("QFileSystemModel", "%1 bytes").arg(persian().toString(bytes));
    }
};

} // namespace

namespace QtTranslations {

bool install(QCoreApplication *application)
{
    // Uses the translations folder of the Qt library the client runs with.
    return install(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool install(QCoreApplication *application, const QString &folder)
{
    // Each catalogue gets its own translator, parented to the application. A translator that fails
    // to load or install is deleted at once.
    const auto load = [&](const char *catalogue) {
        auto *translator = new PersianCatalogue(application);
        if (translator->loadCatalogue(QString::fromLatin1(catalogue), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
        return false;
    };
    // qtbase holds the widgets' texts; the others cover the modules the client links. Qt's deploy
    // step on Windows merges the modules' catalogues into the one "qt" catalogue instead.
    bool any = false;
    // load is called before the `||`, so both catalogues are tried even after one succeeds.
    for (const char *catalogue : {"qtbase", "qtmultimedia"})
        any = load(catalogue) || any;
    if (!any)
        any = load("qt");
    // This stays true after any earlier success, so a later failed call does not switch localise
    // off.
    g_installed = g_installed || any;
    return any;
}

void localise(QFileDialog *dialog)
{
    if (!g_installed)
        return;
    // The dialog owns the proxy, which lays Persian columns over its file list.
    dialog->setLocale(persian());
    dialog->setProxyModel(new PersianFileColumns(dialog));
}

} // namespace QtTranslations
