/*
 * Builds the consent gate as a centred, scrolling column of logo, title, intro text, two document
 * tiles, an accept checkbox and a continue button. Each tile opens its legal document through
 * Links::open, and only a reader that answers exactly true sets that document's read flag. The
 * three flags `_termsRead`, `_privacyRead` and `_accepted` are turned into widget state in one
 * place, refresh(), which runs once at the end of construction and again after each flag changes.
 * The checkbox becomes usable only once both documents are read, and continue becomes usable only
 * once the box is checked.
 */
#include "Activity/RegistrationConsentPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/BusyButton.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
using Palette::Violet;
// Colour of a tile's icon once its document has been read; unread tiles stay violet.
constexpr QColor RegistrationConsentGreen = Palette::ForestGreen;

// A card with one list tile: the icon at the start, the title, a chevron pointing left.
QPushButton *documentTile(const QString &title, QWidget *parent)
{
    // The whole card is a button, so the card itself takes the click and keyboard focus, and the
    // title doubles as its accessible name.
    auto *tile = new QPushButton(parent);
    tile->setAccessibleName(title);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(60);
    tile->setStyleSheet(StyleSheet::card(QStringLiteral("QPushButton"), 12, Palette::DisabledFill)
                            .rule(QStringLiteral("QPushButton:hover"))
                            .background(Palette::TileHover));
    auto *row = BoxLayouts::row(tile, 16, {16, 8, 16, 8});
    auto *icon = new QLabel(tile);
    icon->setObjectName(QStringLiteral("tileIcon"));
    icon->setFixedSize(24, 24);
    row->addWidget(icon);
    auto *label = plainLabel(title, FontStyles::style(FontStyles::SemiBold, 15, Palette::Charcoal), tile);
    row->addWidget(label, 1);
    auto *chevron = new QLabel(tile);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron-left"), 20, Palette::HintGrey, 2.0));
    chevron->setFixedSize(20, 20);
    row->addWidget(chevron);
    // The icon, title and chevron let mouse events pass through, so a press anywhere on the card
    // reaches the button and the hover rule still applies.
    for (QLabel *part : {icon, label, chevron})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

// Finds the icon label by the "tileIcon" object name that documentTile gives it, so it works only
// on tiles built there. It also stores the icon's name as a dynamic property, which lets the
// current read state be read back from the widget.
void setTileIcon(QPushButton *tile, const QString &icon, QColor colour)
{
    auto *label = tile->findChild<QLabel *>(QStringLiteral("tileIcon"));
    label->setPixmap(Icons::pixmap(icon, 24, colour, 2.0));
    label->setProperty("iconName", icon);
}
} // namespace

// `onContinue` is moved into the public const member; the click handler below checks that it is
// set before calling it.
RegistrationConsentPage::RegistrationConsentPage(std::function<void()> continueAction, QWidget *parent)
    : QWidget(parent), onContinue(std::move(continueAction))
{
    const PageFrame frame(this, {.objectName = QStringLiteral("RegistrationConsentPage"),
                                 .background = std::nullopt,
                                 .bar = {.title = QStringLiteral("ثبت\u200Cنام مؤسسه"), .showProfile = false}});
    auto *body = new QWidget;
    auto *column = BoxLayouts::column(body, 0);

    auto *logo = new QLabel(body);
    const QPixmap image(QStringLiteral(":/assets/images/logo.png"));
    logo->setPixmap(image.scaledToHeight(110, Qt::SmoothTransformation));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto *title = plainLabel(QStringLiteral("پیش از ثبت\u200Cنام"),
                             FontStyles::style(FontStyles::Bold, 22, Palette::Charcoal), body);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *intro = new QLabel(body);
    intro->setTextFormat(Qt::RichText);
    // The sentence is HTML-escaped before it goes into the rich-text div, so it shows literally
    // while the div supplies the 180% line height.
    intro->setText(
        QStringLiteral("<div style=\"line-height: 180%;\">%1</div>")
            .arg(QStringLiteral("ثبت\u200Cنام فقط برای مدیر مؤسسه است. ابتدا قوانین و مقررات و حریم خصوصی را "
                                "مطالعه و تأیید کنید.")
                     .toHtmlEscaped()));
    intro->setWordWrap(true);
    FontStyles::style(FontStyles::Regular, 14, Palette::Charcoal).applyTo(intro);
    column->addWidget(intro);
    column->addSpacing(20);

    _termsTile = documentTile(LegalDocument::terms().title, body);
    _termsTile->setObjectName(QStringLiteral("termsTile"));
    column->addWidget(_termsTile);
    column->addSpacing(8);
    _privacyTile = documentTile(LegalDocument::privacy().title, body);
    _privacyTile->setObjectName(QStringLiteral("privacyTile"));
    column->addWidget(_privacyTile);
    column->addSpacing(16);
    // The flag passed to open() selects which read flag a finished reading sets: true for terms,
    // false for privacy.
    connect(_termsTile, &QPushButton::clicked, this, [this] { open(LegalDocument::terms(), true); });
    connect(_privacyTile, &QPushButton::clicked, this, [this] { open(LegalDocument::privacy(), false); });

    _acceptBox = new QCheckBox(AcceptText, body);
    _acceptBox->setObjectName(QStringLiteral("acceptBox"));
    FontStyles::style(FontStyles::Regular, 14, Palette::Charcoal).applyTo(_acceptBox);
    column->addWidget(_acceptBox);
    column->addSpacing(20);
    // The checkbox's state is mirrored into `_accepted`, and refresh() then enables or disables
    // continue to match.
    connect(_acceptBox, &QCheckBox::toggled, this, [this](bool on) {
        _accepted = on;
        refresh();
    });

    _continueButton = new BusyButton(QStringLiteral("ادامهٔ ثبت\u200Cنام"), BusyButton::Kind::filled, body);
    _continueButton->setObjectName(QStringLiteral("continueButton"));
    column->addWidget(_continueButton);
    column->addStretch(1);
    // The handler checks `_accepted` again and also checks that a continue action was given, so a
    // click does nothing when either is missing.
    connect(_continueButton, &QPushButton::clicked, this, [this] {
        if (_accepted && onContinue)
            onContinue();
    });
    frame.addScrollBody(PageFrame::centred(body, 600, {20, 20, 20, 20}));
    // First pass of refresh(): document and shield icons in violet, the checkbox disabled and
    // continue disabled.
    refresh();
}

void RegistrationConsentPage::open(const LegalDocument &document, bool isTerms)
{
    // Only a reader that reports the end was read marks its document; leaving it otherwise
    // changes nothing.
    Links::open(Links::legalDocumentPage(document, true), this, [this, isTerms](const QVariant &result) {
        // Any answer other than a boolean true changes nothing, including an empty QVariant or
        // false.
        if (result != QVariant(true))
            return;
        (isTerms ? _termsRead : _privacyRead) = true;
        refresh();
    });
}

void RegistrationConsentPage::refresh()
{
    setTileIcon(_termsTile, _termsRead ? QStringLiteral("check-circle") : QStringLiteral("document"),
                _termsRead ? RegistrationConsentGreen : Violet);
    setTileIcon(_privacyTile, _privacyRead ? QStringLiteral("check-circle") : QStringLiteral("shield"),
                _privacyRead ? RegistrationConsentGreen : Violet);
    // Because read flags only ever become true, the checkbox stays enabled once both documents
    // have been read.
    _acceptBox->setEnabled(_termsRead && _privacyRead);
    _continueButton->setEnabled(_accepted);
}
