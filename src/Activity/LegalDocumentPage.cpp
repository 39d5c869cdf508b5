#include "Activity/LegalDocumentPage.h"

#include <QShowEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/BusyButton.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"

LegalDocumentPage::LegalDocumentPage(LegalDocument documentShown, bool requireReadToEnd, QWidget *parent)
    : QWidget(parent), document(std::move(documentShown)), requireRead(requireReadToEnd)
{
    const PageFrame frame(this, {.objectName = QStringLiteral("LegalDocumentPage"),
                                 .background = std::nullopt,
                                 .bar = {.title = document.title, .showProfile = false}});
    auto *column = new QWidget;
    auto *text = BoxLayouts::column(column, 0);

    auto *version = plainLabel(LegalDocument::VersionLine,
                               FontStyles::style(FontStyles::Regular, 13, Palette::withAlpha(Palette::Black, 138)),
                               column, "versionLine");
    text->addWidget(version);
    text->addSpacing(20);
    for (const auto &[heading, body] : document.sections) {
        auto *title =
            wrappedLabel(heading, FontStyles::style(FontStyles::Bold, 18, Palette::Charcoal), column, "sectionHeading");
        text->addWidget(title);
        text->addSpacing(8);
        auto *paragraph = new QLabel(column);
        paragraph->setTextFormat(Qt::RichText);
        // Rich text only for the line height; the body is our own text, escaped all the same.
        paragraph->setText(QStringLiteral("<div style=\"line-height: 190%;\">%1</div>").arg(body.toHtmlEscaped()));
        paragraph->setWordWrap(true);
        paragraph->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        FontStyles::style(FontStyles::Regular, 14, Palette::Charcoal).applyTo(paragraph);
        text->addWidget(paragraph);
        text->addSpacing(24);
    }
    text->addStretch(1);
    _scroll = frame.addScrollBody(PageFrame::centred(column, 760, {20, 20, 20, 20}), QStringLiteral("documentScroll"));
    // The text only shows: the document itself takes the focus, so the keys scroll it, read by its title.
    _scroll->setAccessibleName(document.title);

    if (requireRead) {
        auto *bottom = new QWidget(this);
        bottom->setObjectName(QStringLiteral("readBar"));
        auto *bottomLayout = new QVBoxLayout(bottom);
        bottomLayout->setContentsMargins(16, 16, 16, 16);
        _readButton = new BusyButton(UnreadText, BusyButton::Kind::filled, bottom);
        _readButton->setObjectName(QStringLiteral("readButton"));
        bottomLayout->addWidget(_readButton);
        frame.addBody(bottom, 0);
        connect(_readButton, &QPushButton::clicked, this, [this] {
            if (!_reachedEnd)
                return;
            if (Navigator *navigator = navigatorKey())
                navigator->close(this, true);
        });
    }

    QScrollBar *scrollBar = _scroll->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &LegalDocumentPage::checkEnd);
    // A window made larger until the text fits has nothing left to scroll: that is the end too.
    connect(scrollBar, &QScrollBar::rangeChanged, this, &LegalDocumentPage::checkEnd);
    refresh();
}

void LegalDocumentPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_firstFrameSeen)
        return;
    // Once the events of the first showing are through, the layout is real: a text that fits
    // counts as read at once.
    QTimer::singleShot(0, this, [this] {
        _firstFrameSeen = true;
        checkEnd();
    });
}

void LegalDocumentPage::checkEnd()
{
    // Before the first frame the sizes are not real yet: an empty range means nothing.
    if (!PageGuard::isShown(this) || !_firstFrameSeen || !_scroll->isVisible())
        return;
    const QScrollBar *bar = _scroll->verticalScrollBar();
    const int below = bar->maximum() - bar->value();
    if (below <= EndSlack && !_reachedEnd) {
        _reachedEnd = true;
        refresh();
    }
}

void LegalDocumentPage::refresh()
{
    if (!_readButton)
        return;
    _readButton->setLabel(_reachedEnd ? ReadText : UnreadText);
    _readButton->setEnabled(_reachedEnd);
}
