/*
 * Declares a page whose state lives in three members read through const accessors: a loading flag,
 * a saving flag and an optional error text. The page's texts, request paths and mobile length are
 * public constants. load and save are QCoro coroutine tasks that a caller can co_await.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QValidator;
class StyledButton;

// The institute's contact details: its name, the national code given at registration (read
// only) and the manager's mobile number, which the institute administrator may replace.
// Failures show in red inside the page.
class InstituteProfilePage : public QWidget
{
    Q_OBJECT

public:
    explicit InstituteProfilePage(QWidget *parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    std::optional<QString> errorText() const { return _error; }

    QCoro::Task<> load();
    QCoro::Task<> save();

    inline static const QString Title = QStringLiteral("اطلاعات تماس مؤسسه");
    inline static const QString NoNationalCode = QStringLiteral("برای حساب قدیمی ثبت نشده");
    inline static const QString PatternText = QStringLiteral("موبایل باید ۱۱ رقم و با ۰۹ شروع شود.");
    inline static const QString LoadFailedText = QStringLiteral("دریافت اطلاعات انجام نشد.");
    inline static const QString SaveFailedText = QStringLiteral("ذخیره انجام نشد.");
    inline static const QString SavedText = QStringLiteral("شماره موبایل ذخیره شد.");
    inline static const QString SaveText = QStringLiteral("ذخیره شماره موبایل");
    inline static const QString ProfilePath = QStringLiteral("/api/institute-profile");
    inline static const QString MobilePath = QStringLiteral("/api/institute-profile/mobile");
    // Eleven digits, the length PatternText states.
    static constexpr int MobileLength = 11;

private:
    void rebuild();
    void updateCounter();

    QString _nationalCode;
    QString _name;
    // Starts true, so a page that was just constructed already reports isLoading() before load is
    // ever called.
    bool _loading = true;
    bool _saving = false;
    // Empty means no error. errorText() hands out a copy of this optional, so callers keep no
    // reference into the page.
    std::optional<QString> _error;

    QStackedWidget *_body;
    QLabel *_nameLabel;
    QLineEdit *_nationalCodeField;
    QLineEdit *_mobile;
    QValidator *_typingLimit;
    QLabel *_counter;
    QLabel *_errorLabel;
    StyledButton *_saveButton;
    QStackedWidget *_saveFace;
};
