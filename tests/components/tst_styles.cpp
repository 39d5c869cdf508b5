/*
 * Tests the styled input field InputStyles, the secret OutlinedTextField, the ButtonStyles factory
 * and FontStyles. Form wraps one InputStyles in a page and installs its own onChanged callback.
 * That callback records every reported text, together with whether the error line was visible when
 * it was reported. Each test shows the page through TestApp, drives the editor with synthetic key
 * and mouse events, and calls setInputs through rebuild() to check which new inputs the field
 * takes over and which it ignores.
 */
#include <QtTest>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Component/ButtonStyles.h"
#include "Component/InputStyles.h"
#include "Component/OutlinedTextField.h"
#include "TestApp.h"

namespace {

// A page with one field, as a form builds it.
struct Form {
    // The field is added to this page's layout, so it belongs to the page.
    QWidget *page = new QWidget;
    InputStyles *field = nullptr;
    // Every text handed to onChanged, in the order reported.
    QStringList changes;
    // Kept in step with changes: entry i tells whether the error label was visible when change i
    // was reported.
    QList<bool> errorShownAtChange;

    explicit Form(InputStyles::Inputs inputs)
    {
        page->setObjectName("Form");
        // The callback is put into the inputs before the field is built, so even the first report
        // reaches the lists.
        field = new InputStyles(withCallback(std::move(inputs)));
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(field);
        layout->addStretch(1);
    }
    InputStyles::Inputs withCallback(InputStyles::Inputs inputs)
    {
        // The lambda captures this, so the Form must stay where it was constructed for as long as
        // the field can report.
        inputs.onChanged = [this](const QString &text) {
            changes << text;
            errorShownAtChange << !error()->isHidden();
        };
        return inputs;
    }
    // The page builds its form again with new inputs.
    void rebuild(InputStyles::Inputs inputs) { field->setInputs(withCallback(std::move(inputs))); }
    // Found by object name, so it returns null when the field has no QLineEdit with that name.
    QLineEdit *edit() const { return field->findChild<QLineEdit *>("inputField"); }
    QLabel *error() const { return field->findChild<QLabel *>("inputError"); }
    void type(const QString &character) const
    {
        // Key_unknown together with the text inserts any character, Persian ones included, without
        // needing a matching key code.
        QTest::sendKeyEvent(QTest::Click, edit(), Qt::Key_unknown, character, Qt::NoModifier);
    }
};

// Defaults to a non-empty error text, so setError() has something to show unless a test passes "".
InputStyles::Inputs labelled(std::optional<QString> initial, QString errorText = "نام را وارد کنید")
{
    InputStyles::Inputs inputs;
    inputs.label = "نام";
    inputs.errorText = std::move(errorText);
    inputs.initialValue = std::move(initial);
    return inputs;
}

} // namespace

class StylesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startingText_data()
    {
        QTest::addColumn<std::optional<QString>>("initial");
        QTest::addColumn<QString>("shown");
        // An absent starting value and an empty one both show an empty field.
        QTest::newRow("absent") << std::optional<QString>() << "";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        QTest::newRow("given") << std::optional<QString>("مریم") << "مریم";
    }
    void startingText()
    {
        QFETCH(std::optional<QString>, initial);
        QFETCH(QString, shown);
        TestApp app;
        Form form(labelled(initial));
        app.setPage(form.page);
        QCOMPARE(form.edit()->text(), shown);
        QVERIFY(form.error()->isHidden());
        // obscureText is left unset by labelled(), so the echo mode stays Normal.
        QCOMPARE(form.edit()->echoMode(), QLineEdit::Normal);
    }

    void rebuildFollowsOnlyAChangedInitialValue()
    {
        TestApp app;
        Form form(labelled("علی"));
        app.setPage(form.page);
        // With the caret after the first letter, the typed letter goes between it and the rest,
        // which gives the four-letter text checked next.
        form.edit()->setCursorPosition(1);
        form.type("ر");
        QCOMPARE(form.edit()->text(), QStringLiteral("عرلی"));

        // The same starting text again: what the user typed stays.
        form.rebuild(labelled("علی"));
        // setInputs compares the new initial value with the previous one. An unchanged value is
        // ignored, so the typed text survives.
        QCOMPARE(form.edit()->text(), QStringLiteral("عرلی"));

        // A new starting text that the field already shows: the caret stays where it was.
        form.edit()->setCursorPosition(1);
        // The new initial value differs from the old one but equals the shown text, so the text is
        // not replaced and the caret does not move.
        form.rebuild(labelled("عرلی"));
        QCOMPARE(form.edit()->text(), QStringLiteral("عرلی"));
        QCOMPARE(form.edit()->cursorPosition(), 1);

        // Any other starting text replaces it, caret at its end; absent means empty.
        form.rebuild(labelled("حسین"));
        QCOMPARE(form.edit()->text(), QStringLiteral("حسین"));
        // Four is the length of the new three-plus-one-letter name in UTF-16 units, which puts the
        // caret after its last letter.
        QCOMPARE(form.edit()->cursorPosition(), 4);
        QVERIFY(!form.edit()->hasSelectedText());
        form.rebuild(labelled(std::nullopt));
        QCOMPARE(form.edit()->text(), QString());
        // None of the rebuilds above went through onChanged; only the one keystroke did.
        QCOMPARE(form.changes, QStringList{QStringLiteral("عرلی")}); // only typing reports
    }

    void errorShowsUntilTheNextKeystroke()
    {
        TestApp app;
        Form form(labelled(std::nullopt, "نام را وارد کنید"));
        app.setPage(form.page);
        // A later error text is not taken over: the field keeps the one it was built with.
        form.rebuild(labelled(std::nullopt, "دیگر"));
        // Even after the rebuild the original error text is shown, because errorText from
        // setInputs is not applied.
        form.field->setError();
        QVERIFY(form.error()->isVisible());
        QCOMPARE(form.error()->text(), QStringLiteral("نام را وارد کنید"));
        // Plain text format keeps any markup in an error text from being rendered.
        QCOMPARE(form.error()->textFormat(), Qt::PlainText);
        // The error line sits below the outline, not over it.
        QVERIFY(form.error()->geometry().top() >=
                form.field->findChild<QWidget *>("inputOutline")->geometry().bottom());

        form.type("م");
        QCOMPARE(form.changes, QStringList{QStringLiteral("م")});
        // The callback ran while the error was still visible, so the error is hidden after the
        // change is reported, not before.
        QCOMPARE(form.errorShownAtChange, QList<bool>{true}); // heard before the line went
        QVERIFY(form.error()->isHidden());
        // shownError() is cleared together with the label.
        QCOMPARE(form.field->shownError(), QString());
    }

    void emptyErrorTextShowsNoLine()
    {
        TestApp app;
        Form form(labelled(std::nullopt, ""));
        app.setPage(form.page);
        form.field->setError();
        // An empty error text leaves the label hidden even when setError() is called.
        QVERIFY(form.error()->isHidden());
    }

    void aMultilineFieldHoldsSeveralLines()
    {
        TestApp app;
        InputStyles::Inputs inputs = labelled("خط یک");
        inputs.keyboardType = KeyboardKind::multiline;
        // With lines = 4 the editor height must be at least four line spacings and less than five.
        inputs.lines = 4;
        Form form(inputs);
        app.setPage(form.page);
        QPlainTextEdit *edit = form.field->textEdit();
        QVERIFY(edit);
        // A multiline field has only the plain-text editor, and editor() returns that one.
        QVERIFY(!form.field->lineEdit());
        QCOMPARE(form.field->editor(), static_cast<QWidget *>(edit));
        QVERIFY(edit->height() >= 4 * edit->fontMetrics().lineSpacing());
        QVERIFY(edit->height() < 5 * edit->fontMetrics().lineSpacing());
        QCOMPARE(form.field->text(), QStringLiteral("خط یک"));

        // Enter starts a new line; the page hears every keystroke.
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        // In a multiline field Return inserts a line break and does not end the input, so two
        // blocks result.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("د"), Qt::NoModifier);
        QCOMPARE(form.field->text(), QStringLiteral("خط یک\nد"));
        QCOMPARE(form.changes.last(), QStringLiteral("خط یک\nد"));
        QCOMPARE(edit->document()->blockCount(), 2);

        // A new starting text is shown without being reported as typed; the error still shows
        // until the next keystroke.
        const qsizetype heard = form.changes.size();
        form.rebuild([&] {
            // A copy of the multiline inputs with only the initial value changed, so the field
            // stays multiline.
            InputStyles::Inputs next = inputs;
            next.initialValue = QStringLiteral("دیگر");
            return next;
        }());
        QCOMPARE(form.field->text(), QStringLiteral("دیگر"));
        QCOMPARE(form.changes.size(), heard);
        form.field->setError();
        QVERIFY(form.error()->isVisible());
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("ی"), Qt::NoModifier);
        // Typing into the plain-text editor hides the error just as it does in the line editor.
        QVERIFY(form.error()->isHidden());

        // A one-line field keeps its line editor.
        const InputStyles single(labelled(std::nullopt));
        QVERIFY(single.lineEdit() && !single.textEdit());
    }

    // What is pasted keeps everything but control characters (tab and new line aside), in every
    // kind of field; blanks stay, so a password keeps its own.
    void pastedControlsAreDropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // The NUL inside the name is removed and the letters on both sides close up.
        QTest::newRow("a NUL in a name") << "line" << QStringLiteral("سا\u0000را") << QStringLiteral("سارا");
        // ESC, DEL and U+0085 are dropped, while the printable "[31m" that followed the escape
        // stays.
        QTest::newRow("an escape, a delete and a next-line control")
            << "line" << QStringLiteral("a\u001B[31mb\u007F\u0085c") << QStringLiteral("a[31mbc");
        // Tab is an allowed control character, and U+200C is a format character, not a control, so
        // both survive.
        QTest::newRow("a tab and invisible joiners stay")
            << "line" << QStringLiteral("a\tb\u200C") << QStringLiteral("a\tb\u200C");
        // NUL and BEL are dropped; the new line is kept in a multiline field.
        QTest::newRow("several lines") << "multiline" << QStringLiteral("یک\u0000\nدو\u0007")
                                       << QStringLiteral("یک\nدو");
        // The CR of a CR LF pair is dropped and the LF kept, and the backspace character is
        // dropped too.
        QTest::newRow("Windows line ends") << "multiline" << QStringLiteral("a\r\nb\u0008") << QStringLiteral("a\nb");
        // Leading and trailing spaces pass through unchanged; only the NUL goes.
        QTest::newRow("a password keeps its blanks")
            << "password" << QStringLiteral("  pa\u0000ss  ") << QStringLiteral("  pass  ");
        QTest::newRow("a secret outlined field")
            << "secret" << QStringLiteral(" se\u0001cret ") << QStringLiteral(" secret ");
    }
    void pastedControlsAreDropped()
    {
        QFETCH(QString, kind);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        TestApp app;
        // The field starts with a text that the paste must replace entirely.
        InputStyles::Inputs inputs = labelled(QStringLiteral("پیشین"));
        // Only "multiline" gets the multiline keyboard; every other kind, "secret" included,
        // builds a one-line field.
        inputs.keyboardType = kind == "multiline" ? KeyboardKind::multiline : KeyboardKind::text;
        inputs.obscureText = kind == "password";
        Form form(inputs);
        OutlinedTextField::Inputs secretInputs;
        secretInputs.label = QStringLiteral("رمز");
        secretInputs.secret = true;
        // The secret field is added on every row, but it is only pasted into on the "secret" row.
        auto *secret = new OutlinedTextField(secretInputs, form.page);
        form.page->layout()->addWidget(secret);
        app.setPage(form.page);
        QWidget *editor = kind == "secret" ? secret->lineEdit() : form.field->editor();
        QGuiApplication::clipboard()->setText(pasted);
        editor->setFocus();
        // Selecting everything first makes the paste replace the starting text, not add to it.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
            plain->selectAll();
        else
            qobject_cast<QLineEdit *>(editor)->selectAll();
        // Ctrl+V pastes from the system clipboard set just above.
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        // The secret field has no Form callback, so only its final text is checked.
        if (kind == "secret") {
            QCOMPARE(secret->text(), kept);
            return;
        }
        QCOMPARE(form.field->text(), kept);
        QVERIFY(!form.changes.isEmpty());
        // The filtered text, not the raw clipboard text, is what the page is told.
        QCOMPARE(form.changes.last(), kept);
        // The paste and its mending are one step back.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
            plain->undo();
            // One undo returns the starting text, so the paste and the removal of control
            // characters form a single undo step.
            QCOMPARE(plain->toPlainText(), QStringLiteral("پیشین"));
        }
    }

    void passwordsAreMaskedWithBullets()
    {
        TestApp app;
        InputStyles::Inputs inputs = labelled(std::nullopt);
        inputs.obscureText = true;
        Form form(inputs);
        app.setPage(form.page);
        // A Latin letter, a Persian digit and a blank make three characters.
        for (const QString &character : {QStringLiteral("a"), QStringLiteral("۱"), QStringLiteral(" ")})
            form.type(character);
        QCOMPARE(form.edit()->echoMode(), QLineEdit::Password);
        // One bullet per character, the blank included.
        QCOMPARE(form.edit()->displayText(), QStringLiteral("•••"));
        QCOMPARE(form.changes.last(), QStringLiteral("a۱ ")); // the real text, untrimmed
        // The sensitive-data hint asks input methods not to learn or suggest the typed text.
        QVERIFY(form.edit()->inputMethodHints() & Qt::ImhSensitiveData);
    }

    void buttonsCallOncePerPress()
    {
        TestApp app;
        const ButtonStyles styles;
        int presses = 0;
        const auto count = [&presses] { ++presses; };
        // Eight buttons from different factory methods, all sharing one counter.
        QList<StyledButton *> buttons = {styles.save("ذخیره", count),
                                         styles.backgroundWhiteButton("نمایش کلاس\u200Cها", count),
                                         styles.addRightPlus("افزودن", count),
                                         styles.SeeItemTecher(count),
                                         styles.editByIconButton12Bold("ویرایش کلاس", count),
                                         styles.deleteByIconButton12Bold(count),
                                         styles.editByIconButton10Bold(count),
                                         styles.deleteByIconButton10Bold(count)};
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        for (StyledButton *button : buttons)
            layout->addWidget(button);
        app.setPage(page);
        for (StyledButton *button : buttons) {
            QVERIFY(button->isEnabled());
            // Each click must add exactly one press, so the final count equals the number of
            // buttons.
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(presses, int(buttons.size()));
        // The save button's box, without its glow, is 176 by 48.
        QCOMPARE(buttons[0]->boxRect().size(), QSize(176, 48));
        // The glow is painted by the button: no graphics effect, and a press on the glow is none.
        for (StyledButton *button : buttons)
            QVERIFY(!button->graphicsEffect());
        // The fifth button, the one built by editByIconButton12Bold.
        StyledButton *glowing = buttons[4];
        QVERIFY(!glowing->glowMargins().isNull());
        // The point (1, 1) is taken to lie in the glow margins outside the box, so the count must
        // not change.
        QTest::mouseClick(glowing, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(presses, int(buttons.size()));
        // These four factories take no text, so each gives its button a fixed caption.
        const QStringList fixed = {buttons[3]->text(), buttons[5]->text(), buttons[6]->text(), buttons[7]->text()};
        QCOMPARE(fixed, (QStringList{"مشاهده", "حذف", "ویرایش", "حذف"}));
        QCOMPARE(buttons[0]->look().text.font.pixelSize(), 14);
        QCOMPARE(buttons[6]->look().text.font.pixelSize(), 10);
        // This button lays out left to right and carries an image.
        QVERIFY(buttons[4]->look().leftToRight);
        QVERIFY(!buttons[4]->look().image.isNull());
    }

    void fontStylesUseLogicalPixels()
    {
        // FontStyles needs no window, so no TestApp is created.
        const FontStyles styles;
        QCOMPARE(styles.titleBold18(Qt::white).font.pixelSize(), 18);
        QCOMPARE(styles.titleBold18(Qt::white).font.weight(), QFont::Bold);
        QCOMPARE(styles.bodySemiBold14().color, QColor(0x67, 0x4C, 0xC2));
        QCOMPARE(styles.bodySemiBold14().font.weight(), QFont::DemiBold);
        QCOMPARE(styles.headLineBold20().color, QColor(0x21, 0x21, 0x21));
        QCOMPARE(styles.labelSmallRegular10(Qt::red).color, QColor(Qt::red));
    }
};

// The widgets need a full QApplication, unlike the GUI-less search test.
QTEST_MAIN(StylesTest)
#include "tst_styles.moc"
