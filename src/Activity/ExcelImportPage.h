#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Server/Json.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class CircularProgress;

// Registers many students of one branch at once from a CSV file: the branch (a branch
// administrator's own is fixed), the file, then one upload; the server's count comes back as
// one toast. Returns nothing to its opener.
class ExcelImportPage : public QWidget
{
    Q_OBJECT

public:
    explicit ExcelImportPage(QWidget *parent = nullptr);

    struct Branch {
        int instituteBranchId = 0;
        QString name;
    };
    struct PickedCsv {
        QString name;
        QByteArray content;
    };

    bool isBusy() const { return _busy; }
    bool isBranchAdmin() const { return _isBranchAdmin; }
    const QList<Branch> &branches() const { return _branches; }
    std::optional<int> selectedBranchId() const { return _selectedBranchId; }
    const std::optional<PickedCsv> &pickedFile() const { return _picked; }

    QCoro::Task<> _load();
    QCoro::Task<> pick();
    QCoro::Task<> upload();

    // The file is read into memory whole: larger ones are refused before a byte is read.
    static constexpr qint64 MaxFileBytes = 10LL * 1024 * 1024;

    inline static const QString Title = QStringLiteral("درون\u200Cریزی هنرجویان");
    inline static const QString IntroText =
        QStringLiteral("فایل CSV سازگار با Excel را با ستون\u200Cهای قالب نمونه آماده کنید.");
    inline static const QString BranchLabel = QStringLiteral("شعبه");
    inline static const QString PickText = QStringLiteral("انتخاب فایل");
    inline static const QString SendText = QStringLiteral("ارسال و ثبت هنرجویان");
    inline static const QString BusyText = QStringLiteral("در حال پردازش…");
    inline static const QString ColumnsText =
        QStringLiteral("ستون\u200Cها: name,lastName,userName,password,mobile,codemeli,codePosti,address,code");
    inline static const QString MissingText = QStringLiteral("فایل و شعبه را انتخاب کنید.");
    inline static const QString ImportedText = QStringLiteral("تعداد ثبت\u200Cشده: ");
    inline static const QString RowsInErrorText = QStringLiteral(" • ردیف\u200Cهای دارای خطا: ");
    inline static const QString ImportFailedText = QStringLiteral("خطا در درون\u200Cریزی هنرجویان");

private:
    void setBusy(bool busy);
    void rebuild();
    void showAnswer(const Json &answer);

    bool _busy = true;
    bool _isBranchAdmin = false;
    QList<Branch> _branches;
    std::optional<int> _selectedBranchId;
    std::optional<PickedCsv> _picked;

    QProgressBar *_progress;
    QWidget *_branchBox;
    QComboBox *_branchField;
    QPushButton *_pickButton;
    QPushButton *_sendButton;
    QLabel *_sendIcon;
    CircularProgress *_sendSpinner;
    QLabel *_sendLabel;
};
