#pragma once

class QCoreApplication;
class QString;
class QFileDialog;

// Qt's own texts (the file dialog, a field's context menu, standard buttons) in Persian, from the
// translations installed beside Qt.
namespace QtTranslations {

// Installs the Persian catalogues of Qt's modules on `application`; returns false when none was
// found (Qt's texts then stay English). The texts come without their mnemonics: the catalogues
// mark letters inside words ("ب&رش"), and a marked letter is shaped apart from its neighbours.
bool install(QCoreApplication *application);
// The same from the catalogues in `folder`: each module's own (qtbase_fa.qm, …) or, where Qt's
// deploy step merged them, the one qt_fa.qm.
bool install(QCoreApplication *application, const QString &folder);

// Once the catalogues are installed: `dialog` in Persian also where Qt reads the system's locale
// (sizes, file types and dates of its file list), the dates Jalali. The application's own
// default locale stays as it is.
void localise(QFileDialog *dialog);

} // namespace QtTranslations
