/*
 * Builds one page from the shared components (an app bar, labelled fields in error, plain,
 * multiline and obscured states, a row of styled buttons and two file tiles) and shows it in a
 * test window whose requests go to a fake server. Over that page it opens the date dialog as an
 * overlay. It then checks the right-to-left placement of the field's error line and text, and
 * samples the grabbed window for the bar's colour. When INSTITUTE_SCREENSHOT names a file, the
 * grab is saved there as PNG.
 */
#include <QtTest>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/ButtonStyles.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/LearningFileTile.h"
#include "FakeServer.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "TestApp.h"

// One page made of the shared components, as a form page of the client would be, with the date
// dialog over it. With INSTITUTE_SCREENSHOT set to a file name the window is saved there
// (tools/screenshot), so the look can be checked by eye.
class LookTest : public QObject
{
    Q_OBJECT

    static QCoro::Task<> openDialog(QWidget *context)
    {
        // The call below does not co_await this task, so the test goes on while the dialog stays
        // open; the answer it would give is never read.
        const std::optional<QString> ignored = co_await showJalaliDateDialog(context, QStringLiteral("۱۴۰۳/۰۷/۰۹"));
        Q_UNUSED(ignored);
    }

private Q_SLOTS:
    void componentsTogether()
    {
        FakeServer server;
        // The two unread counts, 4 and 3, are what the bar's badge is expected to show in total,
        // as ۷, further down.
        server.on("GET", "/api/chat/classes",
                  FakeResponse::json({{"items", {{{"unreadCount", 4}}, {{"unreadCount", 3}}}}}));
        // Set before the app and the bar exist, so the bar's request for the chat classes reaches
        // the fake server.
        Addresses::setBaseUrlForTests(server.baseUrl());
        TestApp app(QSize(1000, 720));
        app.credentials().values[AccessTokenKey] = "tok";

        auto *page = new QWidget;
        page->setObjectName("Showcase");
        page->setAutoFillBackground(true);
        // The page paints its own background from this palette colour only because
        // autoFillBackground is on.
        QPalette background = page->palette();
        background.setColor(QPalette::Window, QColor(0xF6, 0xF5, 0xFA));
        page->setPalette(background);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 16);
        layout->setSpacing(14);

        AppBarWidget::Inputs bar;
        bar.title = "وسک موسسه";
        bar.onProfile = [] {};
        bar.onNotifications = [] {};
        bar.onRefresh = [] {};
        bar.onBack = [] {};
        auto *appBar = new AppBarWidget(bar);
        layout->addWidget(appBar);

        InputStyles::Inputs name;
        name.label = "نام سطح";
        name.errorText = "نام سطح را وارد کنید";
        auto *nameField = new InputStyles(name);
        layout->addWidget(nameField);
        // Turns on the error state, so the errorText shows under the field; the checks below find
        // it as "inputError".
        nameField->setError();
        InputStyles::Inputs teacher;
        teacher.label = "نام استاد";
        teacher.initialValue = "مریم رضایی";
        layout->addWidget(new InputStyles(teacher));
        InputStyles::Inputs description;
        description.label = "توضیحات دوره";
        description.keyboardType = KeyboardKind::multiline;
        description.initialValue = "روزهای زوج\nساعت ۱۸";
        layout->addWidget(new InputStyles(description));
        InputStyles::Inputs password;
        password.label = "رمز عبور";
        password.initialValue = "secret";
        password.obscureText = true;
        layout->addWidget(new InputStyles(password));

        // Each style call returns a ready button bound to its callback; the callbacks are empty
        // because nothing is clicked here.
        const ButtonStyles styles;
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(16, 0, 16, 0);
        buttons->setSpacing(12);
        buttons->addWidget(styles.save("ذخیره", [] {}));
        buttons->addWidget(styles.addRightPlus("افزودن سطح", [] {}));
        buttons->addWidget(styles.SeeItemTecher([] {}));
        buttons->addWidget(styles.backgroundWhiteButton("نمایش کلاس\u200Cها", [] {}));
        buttons->addWidget(styles.editByIconButton12Bold("ویرایش", [] {}));
        buttons->addWidget(styles.deleteByIconButton12Bold([] {}));
        buttons->addStretch(1);
        layout->addLayout(buttons);

        auto *tiles = new QVBoxLayout;
        tiles->setContentsMargins(16, 0, 16, 0);
        tiles->addWidget(new LearningFileTile({{"title", "جزوه فصل اول"},
                                               {"description", "مرور واژگان و دستور زبان"},
                                               {"createDate", "2024-10-01T08:30:00"},
                                               {"file", "/api/portal/courses/3/files/8/download"},
                                               {"fileName", "chapter-1.pdf"}}));
        // A tile with no title, date or fileName, shown beside a full one.
        tiles->addWidget(new LearningFileTile({{"description", "بدون تاریخ"}, {"file", "/api/x"}}));
        layout->addLayout(tiles);
        layout->addStretch(1);

        app.setPage(page);
        // The badge fills only after the fake server has answered, hence the retrying compare.
        QTRY_COMPARE(appBar->findChild<QLabel *>("unreadBadge")->text(), QStringLiteral("۷"));
        openDialog(page);
        // The dialog is already the navigator's top overlay here, before the window is even
        // exposed.
        QVERIFY(qobject_cast<JalaliDateDialog *>(app.navigator()->topOverlay()));
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));

        // Right to left: the field's error line ends at the right edge of its outline.
        auto *error = nameField->findChild<QLabel *>("inputError");
        auto *outline = nameField->findChild<QWidget *>("inputOutline");
        QVERIFY(error->isVisible());
        // The right edge of the error label's contents, mapped into the field's coordinates, must
        // lie within 2 pixels of the outline's right edge.
        const int textRight = error->mapTo(nameField, QPoint(error->contentsRect().right(), 0)).x();
        QVERIFY(qAbs(textRight - outline->geometry().right()) <= 2);
        // AlignAbsolute makes AlignRight mean the right edge whatever the layout direction.
        QCOMPARE(nameField->findChild<QLineEdit *>("inputField")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight | Qt::AlignAbsolute);

        const QImage shot = app.window()->grab().toImage();
        QVERIFY(!shot.isNull());
        // The bar is drawn in its violet across the top (under the dialog's dimming layer).
        const QColor top = shot.pixelColor(shot.width() / 2, 4);
        // Sampled 4 pixels below the top at mid-width: blue outweighing red and green holds even
        // through the dimming layer.
        QVERIFY(top.blue() > top.red() && top.blue() > top.green());

        const QByteArray target = qgetenv("INSTITUTE_SCREENSHOT");
        // Unset or empty means nothing is saved.
        if (!target.isEmpty())
            QVERIFY(shot.save(QString::fromLocal8Bit(target), "PNG"));
    }
};

QTEST_MAIN(LookTest)
#include "tst_look.moc"
