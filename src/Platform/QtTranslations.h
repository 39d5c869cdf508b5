#pragma once

class QCoreApplication;

// Qt's own texts (the file dialog, a field's context menu, standard buttons) in Persian, from the
// translations installed beside Qt.
namespace QtTranslations {

// Installs the Persian catalogues of Qt's modules on `application`; returns false when none was
// found (Qt's texts then stay English).
bool install(QCoreApplication *application);

} // namespace QtTranslations
