/*
 * Checks what a user reads off the client's controls: an icon placed beside and centred with its
 * label, a whole label, a disabled colour that still reads, Persian and server text at the right,
 * a delete dialog's icon, and the forms' clock. Widgets are rendered into a Recording device,
 * whose RecordingEngine logs each text item and image with the current pen colour and its
 * rectangle mapped through the current transform. Where glyph places matter, inkSpan reads them
 * from a grabbed picture instead. Strip hosts each control full width in a right-to-left white
 * holder, and contrast compares colours by relative luminance.
 */
#include <QtTest>

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextItem>

#include "Chat/ChatListCard.h"
#include "Component/BusyButton.h"
#include "Component/ButtonStyles.h"
#include "Message/CircularProgress.h"
#include "Component/ConfirmDialog.h"
#include "Component/InputStyles.h"
#include "Component/PageParts.h"
#include "Platform/Palette.h"
#include "Component/PlainLabel.h"
#include "Component/SegmentedChoice.h"
#include "DateConvert/ClassDates.h"
#include "Platform/AppFonts.h"
#include "TestApp.h"

// What a user must be able to read off a control: its icon beside its label, its whole label,
// disabled told from enabled, Persian and server text at the right. The controls are painted
// through a recording device, which notes where each text and image lands and in which colour.
namespace {

// One painted text item: its string, its box in device coordinates after the painter's transform,
// and the pen colour it was drawn with.
struct Drawn {
    QString text;
    QRectF rect;
    QColor color;
};

class Recording;

// Paint engine that draws nothing and only records. Text items and images go to the target
// Recording, with the latest pen and transform the painter has pushed through updateState.
class RecordingEngine : public QPaintEngine
{
public:
    // AllFeatures tells QPainter the engine takes every feature itself, so the painter does not
    // emulate them through other calls before they reach this engine.
    explicit RecordingEngine(Recording *target) : QPaintEngine(AllFeatures), _target(target) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Only the pen and the transform are kept. A state change that leaves a flag clear keeps the
    // earlier value, so _pen and _transform hold the last ones set.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            _pen = state.pen();
        if (state.state() & DirtyTransform)
            _transform = state.transform();
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override;
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override;
    void drawTextItem(const QPointF &p, const QTextItem &item) override;
    // Paths are dropped: only text and images are recorded.
    void drawPath(const QPainterPath &) override {}
    Type type() const override { return User; }

private:
    Recording *_target;
    QPen _pen;
    QTransform _transform;
};

// Paint device with no pixels behind it. Its engine fills texts and images as a widget is rendered
// into it.
class Recording : public QPaintDevice
{
public:
    explicit Recording(QSize size) : _size(size), _engine(this) {}
    // QPaintDevice asks for the engine through a const method, hence the cast. The one engine is a
    // member and lives as long as the device.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&_engine); }
    QList<Drawn> texts;
    QList<QRectF> images;

    // All recorded strings in paint order, with every space removed. A label painted as several
    // text items then compares equal to the label with its spaces taken out, whichever item
    // carried them.
    QString joinedText() const
    {
        QString all;
        for (const Drawn &drawn : texts)
            all += drawn.text;
        all.remove(QLatin1Char(' '));
        return all;
    }

protected:
    // A fixed device of 96 dpi, pixel ratio 1 and 32-bit depth at the given size, so painting into
    // it uses the same metrics on every machine.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // The scaled ratio is 1 times Qt's scale factor, matching the ratio of 1 above.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        // Any other metric, such as the physical size in millimetres, reads as 0.
        default:
            return 0;
        }
    }

private:
    QSize _size;
    RecordingEngine _engine;
};

// Each pixmap or image records only its target rectangle, mapped through the current transform.
// The tests that expect one image treat it as the icon's box.
void RecordingEngine::drawPixmap(const QRectF &r, const QPixmap &, const QRectF &)
{
    _target->images.append(_transform.mapRect(r));
}
void RecordingEngine::drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags)
{
    _target->images.append(_transform.mapRect(r));
}
// The item is drawn from its baseline point p, so its box runs from p.y() - ascent to p.y() +
// descent. For example, p at (10, 30) with ascent 12, descent 4 and width 50 gives (10, 18, 50,
// 16) before the transform.
void RecordingEngine::drawTextItem(const QPointF &p, const QTextItem &item)
{
    const QRectF rect(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    _target->texts.append({item.text(), _transform.mapRect(rect), _pen.color()});
}

// `widget` painted alone (without its children).
std::unique_ptr<Recording> record(QWidget *widget)
{
    // The device takes the widget's size, so the recorded rectangles are in the widget's own
    // coordinates. Only DrawChildren is passed as a render flag, so the window background is not
    // painted into the recording.
    auto recording = std::make_unique<Recording>(widget->size());
    widget->render(recording.get(), {}, {}, QWidget::DrawChildren);
    return recording;
}

// The leftmost and rightmost columns of `area` in `picture` that hold ink: pixels far from the
// colour of the area's first column, `skip` left out. Painted positions are read from the
// pixels: a recorded right-to-left text item does not say where its glyphs went.
std::pair<int, int> inkSpan(const QImage &picture, QRect area, QRectF skip = {})
{
    // The reference colour is a single pixel: the area's left column at its vertical centre.
    const QColor ground = picture.pixelColor(area.left(), area.center().y());
    int left = -1;
    int right = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        // Columns inside skip, widened by one pixel on each side, are passed over, so an icon's
        // antialiased edges never count as ink.
        if (skip.isValid() && x >= skip.left() - 1 && x <= skip.right() + 1)
            continue;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            // A pixel is ink when the three channel differences sum past 120. On white, a grey of
            // 200,200,200 differs by 165 and counts; a grey of 220,220,220 differs by 105 and does
            // not.
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >
                120) {
                if (left < 0)
                    left = x;
                right = x;
                // One ink pixel is enough to mark the column, so the rest of the column is not
                // scanned.
                break;
            }
        }
    }
    // Both values are -1 when no column holds ink.
    return {left, right};
}

// Relative luminance, from 0 for black to 1 for white. Each sRGB channel is linearised and then
// weighted; pure white gives 0.2126 + 0.7152 + 0.0722 = 1.
double luminance(QColor c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The ratio of the lighter luminance plus 0.05 to the darker plus 0.05. It runs from 1 for equal
// colours to 21 for black on white, (1 + 0.05) / (0 + 0.05). Argument order does not matter, and
// the tests ask for at least 3.
double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A right-to-left strip `width` wide on white holding `control`, shown.
struct Strip {
    // Once the layout adds the control, the holder owns it, so the control is deleted with the
    // strip.
    QWidget holder;
    explicit Strip(QWidget *control, int width = 420)
    {
        // Fonts are registered before the control's size hint is read below.
        AppFonts::registerFonts();
        holder.setLayoutDirection(Qt::RightToLeft);
        holder.setAutoFillBackground(true);
        QPalette palette = holder.palette();
        palette.setColor(QPalette::Window, Qt::white);
        holder.setPalette(palette);
        // A margin-free row makes the control span the whole width, which
        // theIconStandsBesideItsLabel checks as 420.
        auto *row = new QHBoxLayout(&holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(control);
        // The strip is at least 60 pixels tall, and taller when the control asks for more.
        holder.resize(width, std::max(60, control->sizeHint().height()));
        holder.show();
    }
};

using Factory = std::function<QAbstractButton *()>;

} // namespace
// Registers the factory type so QTest data columns can hold it.
Q_DECLARE_METATYPE(Factory)

class ReadabilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        CircularProgress::setAnimationsEnabled(false);
        // As the client runs: every painter starts right to left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    // The wide buttons of the task dialog, the sessions page, the import page and the class forms.
    void theIconStandsBesideItsLabel_data()
    {
        // make builds a fresh button for each row. iconAtStart says whether the icon is expected
        // at the right of the label, which is the start in right to left, or at its left.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("iconAtStart");
        const QString text = QStringLiteral("افزودن تکلیف یا فایل این روز");
        QTest::newRow("filled") << Factory([=] { return PageParts::filledButton(text, "plus", nullptr, "b"); }) << true;
        QTest::newRow("tonal") << Factory([=] { return PageParts::filledButton(text, "plus", nullptr, "b", true); })
                               << true;
        QTest::newRow("text button") << Factory([] {
            QPushButton *button = PageParts::textButton(QStringLiteral("انتخاب تاریخ"), nullptr, "b");
            button->setIcon(Icons::icon(QStringLiteral("calendar"), 18, Palette::Violet));
            return button;
        }) << true;
        QTest::newRow("segment") << Factory([] {
            // The segment is taken out of the choice before the choice is deleted; with no parent
            // left, the segment outlives the choice and can be placed in a strip alone.
            auto *choice = new SegmentedChoice({QStringLiteral("تکلیف"), QStringLiteral("فایل")}, 0);
            choice->setParent(nullptr);
            QPushButton *segment = choice->segment(0);
            segment->setParent(nullptr);
            segment->setStyleSheet(segment->styleSheet());
            delete choice;
            return segment;
        }) << true;
        QTest::newRow("busy button") << Factory([] {
            auto *button = new BusyButton(QStringLiteral("ویرایش شماره موبایل و اطلاعات"), BusyButton::Kind::outlined);
            button->setIcon(Icons::icon(QStringLiteral("pencil"), 18, Palette::Violet));
            return button;
        }) << true;
        QTest::newRow("styled button") << Factory([] {
            return ButtonStyles().addRightIcon(QStringLiteral("ادامه و افزودن استاد"), QStringLiteral("person-add"),
                                               {});
        }) << false;
    }

    void theIconStandsBesideItsLabel()
    {
        QFETCH(Factory, make);
        QFETCH(bool, iconAtStart);
        // Strip takes ownership, so the button is deleted when the test ends.
        QAbstractButton *button = make();
        Strip strip(button);
        // The layout stretches the button to the strip's full width, so the centring below is
        // measured over 420 pixels.
        QCOMPARE(button->width(), 420);
        const auto drawn = record(button);
        // There must be exactly one image, the icon, and the label must come as text items.
        QCOMPARE(drawn->images.size(), 1);
        QVERIFY(!drawn->texts.isEmpty());
        const QRectF icon = drawn->images.first();
        const QImage picture = button->grab().toImage();
        // Ink is searched 6 pixels in from each side and 8 from the top and bottom, keeping the
        // button's border and corners out. The icon's columns are skipped, so only the label's
        // glyphs remain.
        const auto [textLeft, textRight] =
            inkSpan(picture, QRect(6, 8, button->width() - 12, button->height() - 16), icon);
        QVERIFY(textLeft >= 0);
        // Only the horizontal extent matters, so the label box spans the button's whole height.
        const QRectF text(QPointF(textLeft, 0), QPointF(textRight, button->height()));
        // Right to left: the start is the right.
        const qreal gap = iconAtStart ? icon.left() - text.right() : text.left() - icon.right();
        // Icon and label may touch but may be at most 10 pixels apart. A negative gap means they
        // overlap or stand on the wrong sides.
        QVERIFY2(gap >= 0 && gap <= 10, qPrintable(QStringLiteral("icon %1..%2, label %3..%4")
                                                       .arg(icon.left())
                                                       .arg(icon.right())
                                                       .arg(text.left())
                                                       .arg(text.right())));
        // Icon and label must be centred together. A group from 150 to 270 on a 420-wide button
        // leaves 150 on each side; the two margins may differ by 8 at most.
        const QRectF group = icon.united(text);
        QVERIFY2(std::abs(group.left() - (button->width() - group.right())) <= 8,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(group.left()).arg(group.right()).arg(button->width())));
    }

    void aLabelIsWholeAndTheButtonGrowsToHoldIt_data()
    {
        QTest::addColumn<QString>("label");
        // The BusyButton kind travels as an int and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("icon");
        QTest::newRow("registration code step") << QStringLiteral("ویرایش شماره موبایل و اطلاعات")
                                                << int(BusyButton::Kind::text) << QStringLiteral("pencil");
        QTest::newRow("grades dialog") << QStringLiteral("ذخیره نمرات") << int(BusyButton::Kind::filled)
                                       << QStringLiteral("save");
    }

    void aLabelIsWholeAndTheButtonGrowsToHoldIt()
    {
        QFETCH(QString, label);
        QFETCH(int, kind);
        QFETCH(QString, icon);
        auto *button = new BusyButton(label, BusyButton::Kind(kind));
        button->setIcon(Icons::icon(icon, 18, Palette::Violet));
        // There is no layout, so the button keeps exactly its size hint inside a 600 by 100
        // holder, and any cut of the label comes from the hint alone.
        QWidget holder;
        holder.setLayoutDirection(Qt::RightToLeft);
        button->setParent(&holder);
        AppFonts::registerFonts();
        button->resize(button->sizeHint());
        holder.resize(600, 100);
        holder.show();
        QString expected = label;
        expected.remove(QLatin1Char(' '));
        const auto drawn = record(button);
        // Every character of the label must reach the recording, so a shortened label fails here.
        QCOMPARE(drawn->joinedText(), expected);
        // No layout squeezes it below the room its whole label needs.
        QVERIFY(button->minimumSizeHint().width() >= button->sizeHint().width());
    }

    void disabledReadsDisabled_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("continue and add a teacher") << Factory([] {
            return ButtonStyles().addRightIcon(QStringLiteral("ادامه و افزودن استاد"), QStringLiteral("person-add"),
                                               {});
        });
        QTest::newRow("remove all (flat, coloured)") << Factory([] {
            auto *button = new QPushButton(QStringLiteral("حذف همه"));
            button->setFlat(true);
            FontStyles().bodySmallRegular12(Palette::ErrorRed).applyTo(button);
            return button;
        });
        QTest::newRow("show passwords (flat, violet)") << Factory([] {
            auto *button = new QPushButton(QStringLiteral("نمایش رمزها"));
            button->setFlat(true);
            FontStyles::style(FontStyles::SemiBold, 14, Palette::Violet).applyTo(button);
            button->setIcon(Icons::icon(QStringLiteral("eye"), 20, Palette::Teal));
            return button;
        });
        QTest::newRow("busy button, filled")
            << Factory([] { return new BusyButton(QStringLiteral("ارسال کد تأیید"), BusyButton::Kind::filled); });
        QTest::newRow("busy button, outlined")
            << Factory([] { return new BusyButton(QStringLiteral("ارسال مجدد کد"), BusyButton::Kind::outlined); });
        QTest::newRow("filled page button") << Factory([] {
            return PageParts::filledButton(QStringLiteral("ثبت / ویرایش حضور و غیاب"), "checklist", nullptr, "b");
        });
        QTest::newRow("segment") << Factory([] {
            auto *choice = new SegmentedChoice({QStringLiteral("تکلیف"), QStringLiteral("فایل")}, 1);
            QPushButton *segment = choice->segment(0);
            segment->setParent(nullptr);
            segment->setStyleSheet(segment->styleSheet());
            delete choice;
            return segment;
        });
    }

    void disabledReadsDisabled()
    {
        QFETCH(Factory, make);
        // The strip below owns the button.
        QAbstractButton *button = make();
        Strip strip(button, 300);
        const auto enabled = record(button);
        QVERIFY(!enabled->texts.isEmpty());
        button->setEnabled(false);
        const auto disabled = record(button);
        QVERIFY(!disabled->texts.isEmpty());
        const QColor ink = disabled->texts.first().color;
        // The first text item must change colour when disabled; the failure message names the
        // disabled colour.
        QVERIFY2(ink != enabled->texts.first().color, qPrintable(ink.name()));
        // The fill under the text, beside it at the button's start.
        const QImage picture = strip.holder.grab().toImage();
        // Above the label, inside the box.
        const QRect box = button->geometry().adjusted(4, 4, -4, -4);
        // The sample comes from the holder's picture, placed by the button's geometry in holder
        // coordinates: 5 pixels below the button's top, at its centre. For a flat button it reads
        // the strip's white.
        const QColor ground = picture.pixelColor(box.center().x(), box.top() + 1);
        // Disabled text must still reach a contrast ratio of 3 against that fill.
        QVERIFY2(contrast(ink, ground) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(ink.name(), ground.name()).arg(contrast(ink, ground))));
    }

    void aBusyButtonsCircleShowsOnTheDisabledGrey()
    {
        auto *button = new BusyButton(QStringLiteral("ارسال کد تأیید"), BusyButton::Kind::filled);
        Strip strip(button);
        // The button is made busy and then disabled, so the circle shown while busy is checked
        // against the disabled fill.
        button->setBusy(true);
        button->setEnabled(false);
        auto *circle = button->findChild<CircularProgress *>(QStringLiteral("buttonProgress"));
        QVERIFY(circle && circle->isVisible());
        QVERIFY(contrast(circle->arcColor(), Palette::DisabledFill) >= 3.0);
        button->setEnabled(true);
        // Once the button is enabled again, the arc must be white.
        QCOMPARE(circle->arcColor(), QColor(Qt::white));
    }

    // Typed or loaded Persian, one line or many, starts at the right.
    void aMultiLineFieldStartsAtTheRight()
    {
        InputStyles::Inputs inputs;
        inputs.label = QStringLiteral("توضیحات دوره");
        inputs.keyboardType = KeyboardKind::multiline;
        inputs.initialValue = QStringLiteral("روزهای زوج");
        auto *field = new InputStyles(inputs);
        // The strip owns the field.
        Strip strip(field, 500);
        QPlainTextEdit *edit = field->textEdit();
        QVERIFY(edit);
        QWidget *view = edit->viewport();
        // Ink is measured on the viewport's own picture. The text must end within 8 pixels of the
        // right edge and start past the middle.
        const auto [left, right] = inkSpan(view->grab().toImage(), view->rect());
        QVERIFY2(right >= view->width() - 8 && left > view->width() / 2,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(view->width())));
    }

    void aServerTextStandsAtTheRightWhateverItBeginsWith_data()
    {
        // Each row begins with a different kind of character that could turn a paragraph left to
        // right: Persian for contrast, Latin letters, digits, a U+200E mark, or a U+202D override.
        QTest::addColumn<QString>("text");
        QTest::newRow("Persian") << QStringLiteral("جلسه فردا");
        QTest::newRow("Latin") << QStringLiteral("Python کلاس");
        QTest::newRow("digits") << QStringLiteral("1404 برنامه");
        QTest::newRow("left-to-right mark") << QStringLiteral("\u200Eجلسه فردا");
        QTest::newRow("left-to-right override") << QStringLiteral("\u202Dabc");
    }

    void aServerTextStandsAtTheRightWhateverItBeginsWith()
    {
        QFETCH(QString, text);
        QLabel *label = serverLabel(text, FontStyles().bodyBold14(Palette::Ink), nullptr, "title");
        Strip strip(label, 400);
        // The last ink column must lie within 4 pixels of the label's right edge.
        auto right = inkSpan(label->grab().toImage(), label->rect()).second;
        QVERIFY2(right >= label->width() - 4, qPrintable(QString::number(right)));
        // A chat card's title is such a label.
        ChatListCard::Inputs inputs;
        inputs.icon = QStringLiteral("group");
        inputs.title = text;
        auto *card = new ChatListCard(inputs);
        Strip cardStrip(card, 400);
        // The card's title label is found by its object name.
        auto *title = card->findChild<QLabel *>(QStringLiteral("cardTitle"));
        QVERIFY(title);
        right = inkSpan(title->grab().toImage(), title->rect()).second;
        QVERIFY2(right >= title->width() - 4, qPrintable(QString::number(right)));
    }

    void theTrashIconOfADeleteShowsItsFigure()
    {
        TestApp app;
        ConfirmDialogLook look;
        look.title = QStringLiteral("حذف مقطع");
        look.message = QStringLiteral("آیا مطمئن هستید؟");
        look.cancelText = QStringLiteral("انصراف");
        look.confirmText = QStringLiteral("حذف");
        look.icon = QStringLiteral(":/assets/images/delete.png");
        look.destructive = true;
        // The question opens as an overlay. The task's answer is not awaited and not read.
        QCoro::Task<bool> asked = askConfirmation(look);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = app.navigator()->topOverlay()));
        QLabel *badge = nullptr;
        // The last label that holds a pixmap is taken as the icon badge.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (!label->pixmap().isNull())
                badge = label;
        QVERIFY(badge);
        // The pixmap is converted to ARGB32 so that qAlpha reads an alpha value for every pixel.
        const QImage icon = badge->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        int painted = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                painted += qAlpha(icon.pixel(x, y)) > 128;
        // This is the share of pixels more than half opaque. For example, 600 of a 48 by 48 icon
        // (2304 pixels) gives about 0.26, inside the allowed 0.1 to 0.6.
        const double share = double(painted) / (icon.width() * icon.height());
        // The trash, not its tile: a filled square would paint nearly all of it.
        QVERIFY2(share > 0.1 && share < 0.6, qPrintable(QString::number(share)));
        // Cancelling closes the dialog, so no overlay stays open past the test.
        overlayButtonClick(app, "confirmCancel");
        QTRY_VERIFY(!app.navigator()->topOverlay());
        Q_UNUSED(asked);
    }

    void theFormsClockFollowsTheSystems_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("shown");
        // Locales with a 12-hour clock expect 6:05 PM; the 24-hour ones expect 18:05 in Persian
        // digits.
        QTest::newRow("no locale set") << QLocale::c() << QStringLiteral("6:05\u202FPM");
        QTest::newRow("United States") << QLocale(QLocale::English, QLocale::UnitedStates)
                                       << QStringLiteral("6:05\u202FPM");
        QTest::newRow("Britain, 24 hours")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("۱۸:۰۵");
        QTest::newRow("Germany, 24 hours") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("۱۸:۰۵");
    }

    void theFormsClockFollowsTheSystems()
    {
        QFETCH(QLocale, system);
        QFETCH(QString, shown);
        QString label = BidiTextless(ClassDates::timeLabel(QTime(18, 5), system));
        // Ordinary spaces become U+202F, so the label matches whichever of the two spaces the time
        // format produced.
        label.replace(QLatin1Char(' '), QChar(0x202F));
        QCOMPARE(label, shown);
    }

private:
    // Drops U+2066 and U+2069, the left-to-right isolate and the mark that closes it, so only the
    // visible clock text is compared.
    static QString BidiTextless(QString text)
    {
        text.remove(QChar(0x2066));
        text.remove(QChar(0x2069));
        return text;
    }
    static void overlayButtonClick(TestApp &app, const char *name)
    {
        // The button is looked up in whatever overlay is on top at the time of the call.
        auto *button = app.navigator()->topOverlay()->findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        button->click();
    }
};

QTEST_MAIN(ReadabilityTest)
#include "tst_readability.moc"
