#pragma once

#include <QWidget>

#include <functional>

#include "Activity/LegalDocument.h"

class BusyButton;
class QCheckBox;
class QLabel;
class QPushButton;

// The gate before an institute registers: both legal texts read to their ends and accepted.
// The registration page shows it as its whole content until `onContinue` runs.
class RegistrationConsentPage : public QWidget
{
    Q_OBJECT

public:
    explicit RegistrationConsentPage(std::function<void()> onContinue, QWidget *parent = nullptr);

    const std::function<void()> onContinue;

    // Opens the document's reader and, when it reports the end was read, marks it read.
    void open(const LegalDocument &document, bool isTerms);

    bool termsRead() const { return _termsRead; }
    bool privacyRead() const { return _privacyRead; }
    bool accepted() const { return _accepted; }

    static inline const QString AcceptText =
        QStringLiteral("قوانین و مقررات و حریم خصوصی را خوانده\u200Cام و می\u200Cپذیرم.");

private:
    void refresh();

    bool _termsRead = false;
    bool _privacyRead = false;
    bool _accepted = false;
    QPushButton *_termsTile;
    QPushButton *_privacyTile;
    QCheckBox *_acceptBox;
    BusyButton *_continueButton;
};
