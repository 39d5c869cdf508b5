/*
 * Builds and runs a yes-or-no question over the window. askConfirmation gets its card from
 * buildDialog, which takes the rounded frame from dialogCard and lays out an optional icon badge,
 * the title, the message and two buttons. The buttons close the overlay with false or true, and
 * the coroutine answers that value. An icon given as a resource path goes through figureMask and
 * is tinted in the accent colour: red for destructive looks and violet otherwise. deleting fills a
 * look for a delete question.
 */
#include "Component/ConfirmDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Platform/Navigator.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"

namespace {
using Palette::Red;
using Palette::Violet;

// The figure of an image as an alpha mask. An image on a transparent ground is its own alpha;
// one drawn on an opaque ground (a white trash on a grey tile) is the part that stands out from
// that ground, so tinting it gives the figure and not a filled square.
QImage figureMask(const QImage &source)
{
    // ARGB32 so that every scan line can be read as an array of QRgb values.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int count = image.width() * image.height();
    // An empty image is returned unchanged, which also keeps the division below from running on
    // it.
    if (count == 0)
        return image;
    // A histogram of grey levels, counting only nearly opaque pixels (alpha above 250).
    std::array<int, 256> greys{};
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 250) {
                ++greys[qGray(line[x])];
                ++opaque;
            }
        }
    }
    // With fewer than half of the pixels opaque, the image counts as being on a transparent ground
    // and is its own mask: 40 opaque pixels out of 100 gives 80 < 100.
    if (opaque * 2 < count)
        return image;
    // The ground is the most common grey among the opaque pixels; on a tie, max_element keeps the
    // lowest grey.
    const int ground = int(std::max_element(greys.cbegin(), greys.cend()) - greys.cbegin());
    // The spread is the largest distance from the ground among the greys in use. Starting at 1
    // keeps a one-colour image from dividing by zero below.
    int spread = 1;
    for (int grey = 0; grey < 256; ++grey) {
        if (greys[grey] > 0)
            spread = std::max(spread, std::abs(grey - ground));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The distance is scaled so the farthest grey is fully opaque: with the ground at 128
            // and the spread at 127, white gives 255, grey 191 gives 126, and the ground gives 0.
            // The colour is set to black because the SourceIn fill supplies the real colour later.
            const int standOut = std::min(255, std::abs(qGray(line[x]) - ground) * 255 / spread);
            line[x] = qRgba(0, 0, 0, qAlpha(line[x]) * standOut / 255);
        }
    }
    return image;
}

// An icon by name, or an image of the resources painted in the colour through its figure.
QPixmap iconPixmap(const QString &icon, int size, QColor color, qreal ratio)
{
    // Only a path beginning with ":/" is drawn through the mask; any other name goes to the icon
    // set.
    if (!icon.startsWith(QLatin1String(":/")))
        return Icons::pixmap(icon, size, color, ratio);
    // The size is in device pixels: 20 at a ratio of 2 gives 40 by 40, and setting the ratio below
    // makes it lay out as 20.
    QPixmap result(qRound(size * ratio), qRound(size * ratio));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(result.rect(), figureMask(QImage(icon)));
    // SourceIn keeps the fill only where the mask has alpha, so just the figure takes the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    painter.end();
    result.setDevicePixelRatio(ratio);
    return result;
}

// The two buttons are returned through the pointer arguments so that the caller can connect them.
QWidget *buildDialog(const ConfirmDialogLook &look, QPushButton **cancel, QPushButton **confirm)
{
    const auto [dialog, column] = dialogCard(QStringLiteral("confirmDialog"));
    const FontStyles fonts;
    const QColor accent = look.destructive ? Red : Violet;
    QLabel *badge = nullptr;
    if (!look.icon.isEmpty()) {
        // A destructive badge is 40 pixels and sits beside the title, while any other badge is 56
        // and sits above it. The icon inside is half the badge size, and a radius of size / 2
        // makes the badge round.
        const int size = look.destructive ? 40 : 56;
        badge = new QLabel(dialog);
        badge->setFixedSize(size, size);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(StyleSheet::rounded(look.destructive ? Palette::RedTint : Palette::TileViolet, size / 2));
        badge->setPixmap(iconPixmap(look.icon, size / 2, accent, dialog->devicePixelRatioF()));
    }
    auto *title = new QLabel(look.title, dialog);
    title->setObjectName(QStringLiteral("confirmTitle"));
    title->setTextFormat(Qt::PlainText);
    fonts.titleBold18(Qt::black).applyTo(title);
    // There are three layouts: the badge centered above the title, the badge beside the title in a
    // row, or the title alone aligned right.
    const bool iconAbove = badge && !look.destructive;
    if (iconAbove) {
        column->addWidget(badge, 0, Qt::AlignHCenter);
        column->addWidget(title, 0, Qt::AlignHCenter);
    } else if (badge) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(12);
        titleRow->addWidget(badge);
        titleRow->addWidget(title, 1);
        column->addLayout(titleRow);
    } else {
        column->addWidget(title, 0, Qt::AlignRight | Qt::AlignAbsolute);
    }
    auto *message = new QLabel(look.message, dialog);
    message->setObjectName(QStringLiteral("confirmMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // The message is centered under a centered badge and otherwise aligned right like the title.
    message->setAlignment(iconAbove ? Qt::AlignHCenter : Qt::AlignRight | Qt::AlignAbsolute);
    fonts.bodyRegular14(Palette::Steel).applyTo(message);
    column->addWidget(message);
    column->addSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    *cancel = new QPushButton(look.cancelText, dialog);
    (*cancel)->setObjectName(QStringLiteral("confirmCancel"));
    *confirm = new QPushButton(look.confirmText, dialog);
    (*confirm)->setObjectName(QStringLiteral("confirmAccept"));
    const QFont buttonFont = fonts.bodySemiBold14().font;
    for (QPushButton *button : {*cancel, *confirm}) {
        button->setFont(buttonFont);
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
    }
    (*confirm)->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                                  .background(accent)
                                  .color(Palette::White)
                                  .noBorder()
                                  .radius(8)
                                  .padding(0, 16));
    (*cancel)->setStyleSheet(look.outlinedCancel ? StyleSheet(QStringLiteral("QPushButton"))
                                                       .background(Palette::White)
                                                       .color(Violet)
                                                       .border(Violet)
                                                       .radius(8)
                                                       .padding(0, 16)
                                                 : StyleSheet(QStringLiteral("QPushButton"))
                                                       .background(Qt::transparent)
                                                       .color(Violet)
                                                       .noBorder()
                                                       .padding(0, 12));
    // An outlined cancel shares the width equally with confirm; otherwise the stretch packs both
    // buttons at the row's end.
    if (look.outlinedCancel) {
        row->addWidget(*cancel, 1);
        row->addWidget(*confirm, 1);
    } else {
        row->addStretch(1);
        row->addWidget(*cancel);
        row->addWidget(*confirm);
    }
    column->addLayout(row);
    return dialog;
}
} // namespace

// The card is right to left. Its selector is scoped by name because every QLabel inside is also a
// QFrame.
DialogCard dialogCard(const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setLayoutDirection(Qt::RightToLeft);
    card->setStyleSheet(StyleSheet::rounded(QStringLiteral("QFrame#") + name, Palette::White, 16));
    card->setMinimumWidth(340);
    return {card, BoxLayouts::column(card, 12, {24, 24, 24, 20})};
}

// Other fields keep their defaults; the cancel button is text-only, and the red accent comes from
// being destructive.
ConfirmDialogLook ConfirmDialogLook::deleting(QString title, QString message)
{
    ConfirmDialogLook look;
    look.title = std::move(title);
    look.message = std::move(message);
    look.confirmText = ButtonStyles::DeleteText;
    look.outlinedCancel = false;
    look.destructive = true;
    return look;
}

QCoro::Task<bool> askConfirmation(ConfirmDialogLook look)
{
    Navigator *navigator = navigatorKey();
    // With no navigator, nothing is built and the answer is false.
    if (!navigator)
        co_return false;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
    QWidget *dialog = buildDialog(look, &cancel, &confirm);
    // The navigator is looked up again at press time rather than captured. Using the dialog as the
    // context object ends both connections with the dialog.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *n = navigatorKey())
            n->closeOverlay(dialog, false);
    });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *n = navigatorKey())
            n->closeOverlay(dialog, true);
    });
    OverlayOptions options;
    options.closeOnTapOutside = look.closeOnTapOutside;
    // Every question asks before a delete or a sign-out: Enter at once changes nothing.
    options.defaultButton = cancel;
    const QFuture<QVariant> answer = navigator->showDialog(dialog, options);
    // toBool reads any result other than true, including an invalid QVariant, as false.
    const QVariant result = co_await answer;
    co_return result.toBool();
}
