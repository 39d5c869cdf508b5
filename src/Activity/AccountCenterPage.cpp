/*
 * Builds the account page: an avatar letter, the user's name and role, cards of tiles that each
 * open another page through Links, and a sign-out button. The constructor lays out every widget
 * once and ends by calling _loadProfile, which reads the user's role flags and name from
 * AppPreferences into _isTeacher, _isInstituteAdmin and _displayName. rebuild then copies those
 * fields onto the widgets. rebuild only sets texts, visibility and a subtitle on widgets the
 * constructor made, so it needs the constructor's members in place first. Signing out is handed to
 * HubFrame::signOut behind a confirmation dialog.
 */
#include "Activity/AccountCenterPage.h"

#include "Activity/LegalDocument.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "Activity/Links.h"
#include "Component/AccountTile.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/DistributionActions.h"
#include "Component/FontStyles.h"
#include "Activity/HubFrame.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Platform/Log.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/AppPreferences.h"

namespace {
using Palette::Muted;
using Palette::Red;
using Palette::Teal;

// Gives each tile an object name so it can be found by that name later; the chevron flag goes
// straight to AccountTile.
AccountTile *tile(const char *name, const QString &icon, const QString &title, const QString &subtitle, bool chevron,
                  QWidget *parent)
{
    auto *row = new AccountTile(icon, title, subtitle, chevron, parent);
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

// Adds the rows to the card in list order, so the order of the list is the order shown.
AccountCard *cardOf(const char *name, QList<QWidget *> rows, QWidget *parent)
{
    auto *card = new AccountCard(parent);
    card->setObjectName(QString::fromLatin1(name));
    for (QWidget *row : rows)
        card->addRow(row);
    return card;
}
} // namespace

AccountCenterPage::AccountCenterPage(QWidget *parent) : QWidget(parent)
{
    const PageFrame frame(
        this, {.objectName = QStringLiteral("AccountCenterPage"), .bar = {.title = Title, .showProfile = false}});
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("accountBody"));
    auto *column = BoxLayouts::column(body, 12, {16, 20, 16, 24});
    // The body goes into the frame's scroll area, so a tall column scrolls instead of stretching
    // the page.
    frame.addScrollBody(body, QStringLiteral("accountScroll"));

    const FontStyles fonts;
    _avatar = new QLabel(body);
    _avatar->setObjectName(QStringLiteral("avatarLetter"));
    _avatar->setTextFormat(Qt::PlainText);
    _avatar->setFixedSize(72, 72);
    _avatar->setAlignment(Qt::AlignCenter);
    // The radius 36 is half of the 72 px side, which makes the tinted background a circle.
    _avatar->setStyleSheet(StyleSheet::rounded(Palette::TealTint, 36));
    FontStyles::style(FontStyles::Bold, 28, Teal).applyTo(_avatar);
    column->addWidget(_avatar, 0, Qt::AlignHCenter);
    _name = centredLabel(QString(), fonts.titleBold18(Palette::Ink), body, "displayName");
    column->addWidget(_name);
    _role = plainLabel(QString(), fonts.bodyRegular14(Muted), body, "roleLine");
    _role->setAlignment(Qt::AlignCenter);
    column->addWidget(_role);
    column->addSpacing(8);

    auto *contact = tile("contactTile", QStringLiteral("phone"), QStringLiteral("اطلاعات تماس مؤسسه"),
                         QStringLiteral("شماره موبایل و کد ملی"), true, body);
    Links::bind(contact, Links::instituteProfilePage());
    // Kept as a member because rebuild shows this card only to institute admins.
    _contactCard = cardOf("contactCard", {contact}, body);
    column->addWidget(_contactCard);

    auto *attendance =
        tile("attendanceTile", QStringLiteral("checklist"), QStringLiteral("گزارش حضور و غیاب کلاس\u200Cها"),
             QStringLiteral("جلسه\u200Cها، تأخیر و هشدار غیبت"), true, body);
    Links::bind(attendance, Links::attendanceReportPage());
    // Kept as a member because rebuild hides this card for teachers.
    _attendanceCard = cardOf("attendanceCard", {attendance}, body);
    column->addWidget(_attendanceCard);

    auto *guide = tile("guideTile", QStringLiteral("open-book"), QStringLiteral("راهنمای کار با برنامه"),
                       QStringLiteral("راهنمای متناسب با نقش فعلی شما"), true, body);
    Links::bind(guide, Links::usageGuidePage());
    auto *password =
        tile("passwordTile", QStringLiteral("key"), QStringLiteral("تغییر رمز عبور"), QString(), true, body);
    Links::bind(password, Links::changePasswordPage());
    column->addWidget(cardOf("helpCard", {guide, password}, body));

    // The subtitle is left empty here because rebuild sets it by role; the tile is kept as a
    // member for that.
    _chatsTile = tile("chatsTile", QStringLiteral("chat-bubbles"),
                      QStringLiteral("گفت\u200Cوگوها و تاریخچه کلاس\u200Cها"), QString(), true, body);
    Links::bind(_chatsTile, Links::communicationCenterPage());
    auto *direct = tile("directTile", QStringLiteral("person-outline"), QStringLiteral("پیام\u200Cهای خصوصی"),
                        QStringLiteral("گفت\u200Cوگوی مستقیم با هنرجو، استاد و مدیران"), true, body);
    Links::bind(direct, Links::directChatsPage());
    auto *import = tile("importTile", QStringLiteral("import"), QStringLiteral("درون\u200Cریزی هنرجو از Excel"),
                        QStringLiteral("ثبت گروهی هنرجویان شعبه با فایل قالب"), false, body);
    Links::bind(import, Links::excelImportPage());
    auto *terms =
        tile("termsTile", QStringLiteral("document"), QStringLiteral("قوانین و مقررات"), QString(), true, body);
    Links::bind(terms, legalLink(true));
    auto *privacy = tile("privacyTile", QStringLiteral("shield"), QStringLiteral("حریم خصوصی"), QString(), true, body);
    Links::bind(privacy, legalLink(false));
    // The distribution actions sit among the tiles of the last card, between privacy and about.
    auto *distribution = new DistributionActions(body);
    auto *about = tile("aboutTile", QStringLiteral("info"), QStringLiteral("درباره وِسک"),
                       QStringLiteral("سامانه یکپارچه مدیریت آموزشگاه، کلاس و ارتباط امن"), false, body);
    // A fixed line: it shows, it never reacts.
    about->setAttribute(Qt::WA_TransparentForMouseEvents);
    about->setFocusPolicy(Qt::NoFocus);
    about->setCursor(Qt::ArrowCursor);
    column->addWidget(cardOf("moreCard", {_chatsTile, direct, import, terms, privacy, distribution, about}, body));

    column->addSpacing(8);
    // Painted, not style-sheeted: a style sheet lays a right-to-left button's icon and label
    // apart. The icon stands at the start (the right), the label after it, both centred.
    StyledButton::Look signOutLook = StyledButton::outlined(Red, fonts.bodyBold14(Red), QStringLiteral("logout"), 20);
    signOutLook.borderWidth = 1.5;
    signOutLook.radius = 12;
    signOutLook.leftToRight = true;
    auto *signOut = new StyledButton(SignOutText, signOutLook, body);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setMinimumHeight(50);
    signOut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    signOut->setCursor(Qt::PointingHandCursor);
    // The click only starts the sign-out coroutine; the page does not wait for its result.
    connect(signOut, &QAbstractButton::clicked, this, [this] { _logout(); });
    column->addWidget(signOut);
    column->addStretch(1);

    // The store answers at once: the first frame already shows the signed-in user.
    _loadProfile();
}

Links::PageLink AccountCenterPage::legalLink(bool terms)
{
    // True picks the terms document and false the privacy one; both tiles build their link through
    // this method.
    return Links::legalDocumentPage(terms ? LegalDocument::terms() : LegalDocument::privacy(), false);
}

// Gives the first grapheme cluster, not the first UTF-16 unit, so a letter with combining marks or
// a surrogate pair stays whole. For example, "سارا" gives "س". An empty name gives the fixed
// letter, and when no boundary is found (end not above 0) the first unit is used.
QString AccountCenterPage::avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("و");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return end > 0 ? name.left(end) : name.left(1);
}

void AccountCenterPage::_loadProfile()
{
    // These locals are copied into the fields only after every read succeeds, so a failing read
    // never leaves the page with a mix of old and new values.
    bool teacher = false;
    bool branchAdmin = false;
    QString name;
    try {
        const AppPreferences &store = AppPreferences::instance();
        teacher = store.getBool(PrefKeys::IsTeacher).value_or(false);
        branchAdmin = store.getBool(PrefKeys::IsBranchAdmin).value_or(false);
        // Teacher wins over branch admin. For a teacher, "Ali" with an empty last name becomes
        // "Ali " and is trimmed to "Ali"; if both names are missing the result is empty, and
        // avatarLetter falls back to its fixed letter.
        if (teacher)
            name = (store.getString(PrefKeys::EmployeeName).value_or(QString()) + QLatin1Char(' ') +
                    store.getString(PrefKeys::EmployeeLastName).value_or(QString()))
                       .trimmed();
        else if (branchAdmin)
            name = store.getString(PrefKeys::BranchName).value_or(QStringLiteral("مدیریت شعبه"));
        else
            name = store.getString(PrefKeys::InstituteName).value_or(QStringLiteral("موسسه آموزشی"));
    } catch (const std::exception &e) {
        // An unreadable store leaves the defaults: the page is still a way to sign out.
        qCDebug(lcAccount).noquote() << "Account preferences could not be read:" << e.what();
        // On failure the fields keep whatever they held, and the widgets are still filled from
        // them.
        rebuild();
        return;
    }
    _isTeacher = teacher;
    // An institute admin is anyone who is neither a teacher nor a branch admin, so the two flags
    // together pick one of three roles.
    _isInstituteAdmin = !teacher && !branchAdmin;
    _displayName = name;
    rebuild();
}

void AccountCenterPage::rebuild()
{
    // rebuild reads only the three fields, so it shows the same page however often it runs after
    // they are set.
    _avatar->setText(avatarLetter(_displayName));
    _name->setText(_displayName);
    _role->setText(_isTeacher ? TeacherRole : StaffRole);
    // The contact card is for institute admins only, while the attendance card is shown to every
    // role but teachers.
    _contactCard->setVisible(_isInstituteAdmin);
    _attendanceCard->setVisible(!_isTeacher);
    _chatsTile->setSubtitle(_isTeacher ? QStringLiteral("کلاس\u200Cهای شما و پیام هنرجویان")
                                       : QStringLiteral("همه کلاس\u200Cهای شعبه\u200Cها و پیام\u200Cها"));
}

QCoro::Task<> AccountCenterPage::_logout()
{
    // closeOnTapOutside lets a tap beside the dialog dismiss it, which counts as declining.
    co_await HubFrame::signOut(this, {.title = HubFrame::ExitTitle,
                                      .message = QStringLiteral("نشست امن شما بسته می\u200Cشود. ادامه می\u200Cدهید؟"),
                                      .confirmText = QStringLiteral("خروج"),
                                      .icon = QStringLiteral("logout"),
                                      .closeOnTapOutside = true});
}
