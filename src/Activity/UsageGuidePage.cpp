/*
 * Builds a help page whose title and sections depend on the account's role. The constructor first
 * reads the role from the app preferences with `_loadRole`, then lays out an intro label and one
 * `GuideSectionCard` per section in a scrolling column. The role string chooses one of three fixed
 * section lists and titles, and any unknown role falls back to the institute's. Each card is a
 * checkable header button that shows or hides a `GuideBody`, a read-only text view that resizes
 * itself to fit its wrapped text.
 */
#include "Activity/UsageGuidePage.h"

#include <cmath>

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/RecordCard.h"
#include "Platform/Digits.h"
#include "Platform/Log.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/AppPreferences.h"

namespace {
using Palette::Divider;
using Palette::Teal;

// Heading and body pairs for the teacher role. Their order gives the card numbers, starting at 1.
const QList<UsageGuidePage::Section> TeacherSections = {
    {QStringLiteral("شروع کار و کلاس\u200Cها"),
     QStringLiteral(
         "پس از ورود، کلاس\u200Cهای تخصیص\u200Cیافته و دوره\u200Cهای مرتبط را از صفحهٔ اصلی یا بخش کلاس\u200Cها باز کنید. برای "
         "مشاهدهٔ هنرجویان و جزئیات، خود کارت کلاس را باز کنید.")},
    {QStringLiteral("ثبت حضور و غیاب"),
     QStringLiteral("جلسهٔ موردنظر را با تاریخ شمسی انتخاب کنید. برای هر هنرجو حاضر، غایب یا تأخیر ثبت کنید؛ مدت تأخیر "
                    "را بر حسب دقیقه وارد کنید و ثبت را بزنید. ثبت حضور و غیاب فقط در اختیار استاد است.")},
    {QStringLiteral("تکلیف و نمره"),
     QStringLiteral(
         "جلسات از تاریخ شروع و پایان کلاس و روزهای برگزاری خودکار مشخص می\u200Cشوند؛ نزدیک\u200Cترین جلسه را باز کنید "
         "و تکلیف یا فایل همان روز را اضافه کنید. هر تکلیف نمرهٔ مستقل از ۲۰ دارد. نمرهٔ پایانی تکالیف را "
         "جداگانه وارد کنید؛ میانگین فقط در همان فرم برای راهنمایی شماست و به هنرجو نمایش داده نمی\u200Cشود.")},
    {QStringLiteral("فایل\u200Cهای دوره و کلاس"),
     QStringLiteral(
         "از بخش فایل\u200Cهای دوره یا کلاس، فایل آموزشی اضافه کنید یا فایل موجود را حذف کنید. هنرجو فایل\u200Cها و "
         "توضیحات مجاز را در جزئیات دوره یا کلاس می\u200Cبیند و دریافت می\u200Cکند.")},
    {QStringLiteral("گفت\u200Cوگو و پیام"),
     QStringLiteral(
         "گفت\u200Cوگوی کلاس برای پیام\u200Cهای مرتبط با همان کلاس است. برای پیام مستقیم، گفت\u200Cوگوی خصوصی را باز کنید. "
         "ارسال فایل، تصویر و ویس به اتصال اینترنت و اجازهٔ دسترسی دستگاه نیاز دارد.")},
    {QStringLiteral("اعلان غیبت"),
     QStringLiteral(
         "سامانه غیبت هنرجو را دنبال می\u200Cکند و پس از بیش از ۳ جلسه غیبت هشدار می\u200Cدهد. تاریخ هر جلسه و وضعیت "
         "حضور در فهرست جلسه\u200Cهای کلاس قابل بررسی است.")},
    {QStringLiteral("حساب و خروج"),
     QStringLiteral("از حساب کاربری می\u200Cتوانید راهنما را دوباره باز کنید، رمز عبور را "
                    "تغییر دهید و با گزینهٔ خروج، نشست خود را ببندید.")},
};
// The branch administrator's sections, numbered in this order.
const QList<UsageGuidePage::Section> BranchSections = {
    {QStringLiteral("دسترسی شعبه"),
     QStringLiteral("اطلاعاتی که می\u200Cبینید به شعبهٔ مجاز حساب شما محدود است. کلاس، هنرجو، "
                    "دوره و سطحی که تعریف می\u200Cکنید باید متعلق به همین شعبه باشد.")},
    {QStringLiteral("هنرجویان و کلاس\u200Cها"),
     QStringLiteral("از منوی هنرجویان برای ثبت یا ویرایش هنرجویان شعبه استفاده کنید. در صفحهٔ کلاس، دوره، سطح، استاد، "
                    "زمان برگزاری و اعضای کلاس را بررسی کنید.")},
    {QStringLiteral("استادان و دوره\u200Cها"),
     QStringLiteral("فهرست استادان و دوره\u200Cهای قابل دسترس شعبه را مشاهده و برای کلاس انتخاب کنید. افزودن یا مدیریت "
                    "کارمندان و دسترسی\u200Cهای سازمانی در اختیار مؤسسه است.")},
    {QStringLiteral("حضور و غیاب"),
     QStringLiteral(
         "حضور و غیاب هر جلسه را استاد ثبت می\u200Cکند. مؤسسه گزارش تجمیعی کلاس\u200Cها و هشدار بیش از ۳ غیبت را "
         "می\u200Cبیند؛ در صورت نیاز وضعیت جلسه را با استاد پیگیری کنید.")},
    {QStringLiteral("گفت\u200Cوگو و فایل\u200Cها"),
     QStringLiteral("گفت\u200Cوگوهای کلاس و پیام\u200Cهای مستقیم در بخش گفت\u200Cوگوها در دسترس است. "
                    "فایل\u200Cها و توضیحات دوره را از جزئیات دوره مشاهده کنید.")},
    {QStringLiteral("حساب و رمز عبور"), QStringLiteral("از حساب کاربری، راهنمای مخصوص مدیر شعبه را باز کنید، رمز خود "
                                                       "را تغییر دهید یا با خروج امن از حساب خارج شوید.")},
};
// The institute's sections. They are also the fallback for an unreadable store or an unknown role.
const QList<UsageGuidePage::Section> InstituteSections = {
    {QStringLiteral("ساختار مؤسسه"),
     QStringLiteral(
         "بعد از ورود، شعبه\u200Cها، سطح\u200Cها، دوره\u200Cها، استادان، کلاس\u200Cها و هنرجویان را از منوی اصلی مدیریت کنید. برای "
         "هر مورد، ابتدا شعبهٔ مرتبط را انتخاب کنید تا اطلاعات بین شعبه\u200Cها قاطی نشود.")},
    {QStringLiteral("دوره و سطح"),
     QStringLiteral("سطح آموزشی و دوره را ثبت کنید. برای ویرایش، صفحهٔ ویرایش را از همان ردیف باز کنید؛ عنوان، هزینه و "
                    "اطلاعات قبلی باید در فیلدها دیده شوند. فایل\u200Cهای دوره در جزئیات دوره مدیریت می\u200Cشوند.")},
    {QStringLiteral("استاد، کلاس و هنرجو"),
     QStringLiteral(
         "استاد را به شعبه و دورهٔ مربوط اختصاص دهید، سپس کلاس و زمان\u200Cبندی را بسازید و هنرجویان همان شعبه را "
         "به کلاس اضافه کنید. برای ثبت گروهی از درون\u200Cریزی Excel استفاده کنید.")},
    {QStringLiteral("گزارش حضور و غیاب"),
     QStringLiteral(
         "از حساب کاربری، گزارش کلاس\u200Cها را باز کنید و جلسه\u200Cها را به تفکیک کلاس ببینید. تأخیر بر حسب دقیقه "
         "نمایش داده می\u200Cشود. بیش از ۳ جلسه غیبت، هشدار می\u200Cسازد؛ حضور و غیاب را استاد ثبت می\u200Cکند.")},
    {QStringLiteral("گفت\u200Cوگو و فایل"),
     QStringLiteral(
         "گفت\u200Cوگوهای کلاس و پیام\u200Cهای مستقیم در صفحهٔ گفت\u200Cوگوها هستند. فایل\u200Cهای جلسه و دوره را می\u200Cتوان از جزئیات "
         "مربوطه مشاهده کرد. اگر ارسال رسانه انجام نشد، اتصال و اجازهٔ فایل/میکروفون دستگاه را بررسی کنید.")},
};

// A read-only, justified body with generous line spacing, as tall as its text.
class GuideBody : public QTextEdit
{
public:
    // The text is set first and the block format is then merged over the whole document, so every
    // paragraph is justified at 180% proportional line height. `fitHeight` runs last so the first
    // layout already has the text's height.
    GuideBody(const QString &text, QWidget *parent) : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("sectionBody"));
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A fixed vertical policy makes the layout use exactly the height `fitHeight` sets; with
        // no scroll bars the whole text has to fit in that height.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The viewport paints no background of its own, so the card's white face shows behind the
        // text.
        viewport()->setAutoFillBackground(false);
        setPlainText(text);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignJustify);
        block.setLineHeight(180, QTextBlockFormat::ProportionalHeight);
        all.mergeBlockFormat(block);
        fitHeight();
    }

protected:
    // A new width rewraps the text, so the height is recomputed after the base class has resized
    // the viewport.
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    // The document is wrapped at the viewport's width, and the height is its rounded-up height
    // plus the frame on both sides. For example, 123.4 with no frame gives 124. `setFixedHeight`
    // causes another resize and another call, and the inequality check ends that repetition once
    // the height matches.
    void fitHeight()
    {
        document()->setTextWidth(viewport()->width());
        const int height = int(std::ceil(document()->size().height())) + frameWidth() * 2;
        if (height != this->height())
            setFixedHeight(height);
    }
};
} // namespace

// The role must be read before anything else, because `title()` and `sections()` both depend on
// `_role`.
UsageGuidePage::UsageGuidePage(QWidget *parent) : QWidget(parent)
{
    // The store answers at once, so the page is built for the role from the start.
    _loadRole();
    const PageFrame frame(
        this, {.objectName = QStringLiteral("UsageGuidePage"), .bar = {.title = title(), .showProfile = false}});
    auto *body = new QWidget;
    auto *column = BoxLayouts::column(body, 10, {16, 16, 16, 24});
    frame.addScrollBody(body);

    const FontStyles fonts;
    auto *intro = new QLabel(IntroText, body);
    intro->setObjectName(QStringLiteral("guideIntro"));
    intro->setWordWrap(true);
    intro->setMargin(14);
    intro->setStyleSheet(StyleSheet::card(QString(), 14));
    fonts.bodyRegular14(Palette::Slate).applyTo(intro);
    column->addWidget(intro);
    // Pre-incremented, so the first card shows 1.
    int number = 0;
    for (const Section &section : sections())
        column->addWidget(new GuideSectionCard(++number, section.first, section.second, body));
    // The stretch keeps the cards packed at the top when they are collapsed and shorter than the
    // page.
    column->addStretch(1);
}

// The teacher flag is checked before the branch flag, so an account with both gets the teacher's
// guide, and an absent flag counts as false. Example: IsTeacher absent and IsBranchAdmin true
// gives "branch".
void UsageGuidePage::_loadRole()
{
    try {
        const AppPreferences &store = AppPreferences::instance();
        if (store.getBool(PrefKeys::IsTeacher).value_or(false))
            _role = QStringLiteral("teacher");
        else if (store.getBool(PrefKeys::IsBranchAdmin).value_or(false))
            _role = QStringLiteral("branch");
        else
            _role = QStringLiteral("institute");
    } catch (const std::exception &e) {
        // An unreadable store shows the institute's guide rather than no guide.
        qCDebug(lcAccount).noquote() << "Account preferences could not be read:" << e.what();
        _role = QStringLiteral("institute");
    }
}

// Returns a reference to one of the file-level lists, which live as long as the program. Any role
// other than "teacher" or "branch", the empty string included, gets InstituteSections.
const QList<UsageGuidePage::Section> &UsageGuidePage::sectionsOf(const QString &role)
{
    if (role == QLatin1String("teacher"))
        return TeacherSections;
    if (role == QLatin1String("branch"))
        return BranchSections;
    return InstituteSections;
}

// Uses the same fallback as `sectionsOf`, so the title and the sections always describe the same
// role.
QString UsageGuidePage::titleOf(const QString &role)
{
    if (role == QLatin1String("teacher"))
        return QStringLiteral("راهنمای استاد");
    if (role == QLatin1String("branch"))
        return QStringLiteral("راهنمای مدیر شعبه");
    return QStringLiteral("راهنمای مؤسسه");
}

// The header is a checkable button, and its `toggled` signal drives `setExpanded`. The body starts
// hidden, and the first `refreshChevron` sets the chevron for the closed state.
GuideSectionCard::GuideSectionCard(int number, const QString &heading, const QString &body, QWidget *parent)
    : QWidget(parent), _heading(heading)
{
    setObjectName(QStringLiteral("guideSection"));
    auto *column = BoxLayouts::column(this, 6, {14, 10, 14, 10});
    auto *header = _header = new QPushButton(this);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setAccessibleName(heading);
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setCheckable(true);
    // Open or closed, the header stays part of the card: no pressed or checked panel behind it.
    header->setStyleSheet(StyleSheet::flat(QStringLiteral("QPushButton"))
                              .rule(QStringLiteral("QPushButton:checked, QPushButton:pressed"))
                              .background(Qt::transparent));
    auto *row = BoxLayouts::row(header, 10, {0, 4, 0, 4});
    const FontStyles fonts;
    // The section number is passed through `Digits::persian` before it is shown in the circle.
    auto *circle = new QLabel(Digits::persian(number), header);
    circle->setObjectName(QStringLiteral("sectionNumber"));
    circle->setFixedSize(26, 26);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(StyleSheet::rounded(Palette::TealTint, 13));
    // Like the title and chevron below, the circle lets presses through to the header button, so a
    // press anywhere on the row toggles the card.
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    fonts.bodyBold14(Teal).applyTo(circle);
    row->addWidget(circle);
    auto *title = new QLabel(heading, header);
    title->setObjectName(QStringLiteral("sectionHeading"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    fonts.bodyBold14(Palette::Ink).applyTo(title);
    row->addWidget(title, 1);
    // At the row's end, pointing down while closed and up while open: the card opens on a press.
    _chevron = new QLabel(header);
    _chevron->setObjectName(QStringLiteral("sectionChevron"));
    _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    _chevron->setFixedSize(20, 20);
    _chevron->setAlignment(Qt::AlignCenter);
    row->addWidget(_chevron);
    header->setMinimumHeight(40);
    column->addWidget(header);
    _bodyView = new GuideBody(body, this);
    fonts.bodyRegular14(Palette::Slate).applyTo(_bodyView);
    _bodyView->setVisible(false);
    column->addWidget(_bodyView);
    // `setExpanded` calls `setChecked`, which emits `toggled` again only when the checked state
    // actually changes. That lets an outside call to `setExpanded` keep the header in step without
    // looping.
    connect(header, &QPushButton::toggled, this, [this](bool on) { setExpanded(on); });
    refreshChevron();
}

// Uses `isHidden` rather than `isVisible`, so the answer reflects the card's own state even before
// the card is on screen.
bool GuideSectionCard::isExpanded() const
{
    return !_bodyView->isHidden();
}

// Updates the body, the header's checked state and the chevron together, so all three stay in step
// whichever one started the change.
void GuideSectionCard::setExpanded(bool expanded)
{
    _bodyView->setVisible(expanded);
    _header->setChecked(expanded);
    refreshChevron();
}

// The chevron is rotated +90 degrees while open and -90 degrees while closed. The device pixel
// ratio is set again on the rotated copy, so it draws at 18 units on high-density screens.
void GuideSectionCard::refreshChevron()
{
    QPixmap chevron = Icons::pixmap(QStringLiteral("chevron-left"), 18, Palette::Muted, devicePixelRatioF());
    chevron = chevron.transformed(QTransform().rotate(isExpanded() ? 90 : -90));
    chevron.setDevicePixelRatio(devicePixelRatioF());
    _chevron->setPixmap(chevron);
}

QString GuideSectionCard::body() const
{
    // `_bodyView` is always the `GuideBody` created in the constructor, so the cast reaches its
    // plain text.
    return static_cast<QTextEdit *>(_bodyView)->toPlainText();
}

// The face is a white rounded card with a divider-coloured edge and radius 14, drawn behind the
// header and body.
void GuideSectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RecordCard::paintFace(painter, rect(), Divider, Qt::white, 14);
}
