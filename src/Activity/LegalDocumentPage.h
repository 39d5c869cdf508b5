#pragma once

#include <QWidget>

#include "Activity/LegalDocument.h"

class BusyButton;
class QScrollArea;

// Shows one legal document. Opened by the registration's consent gate it asks for reading to
// the end and pops with true from its button; opened from the account centre it only shows
// the text. Leaving it any other way gives no result.
class LegalDocumentPage : public QWidget
{
    Q_OBJECT

public:
    LegalDocumentPage(LegalDocument document, bool requireRead, QWidget *parent = nullptr);

    const LegalDocument document;
    const bool requireRead;

    // Marks the document read once the content ends 24 pixels or less below what is shown.
    void checkEnd();
    bool reachedEnd() const { return _reachedEnd; }

    static constexpr int EndSlack = 24;
    static inline const QString ReadText = QStringLiteral("مطالعه کردم");
    static inline const QString UnreadText = QStringLiteral("برای ادامه، متن را تا پایان بخوانید");

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    bool _reachedEnd = false;
    bool _firstFrameSeen = false;
    QScrollArea *_scroll;
    BusyButton *_readButton = nullptr;
};
