#pragma once

#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/AppDistribution.h"

class AccountTile;

// The account centre's two rows that recommend the application and reach support. When the
// system cannot share or mail, the text goes to the clipboard with a notice; when even that
// fails it is shown in a dialog to copy by hand.
class DistributionActions : public QWidget
{
    Q_OBJECT

public:
    explicit DistributionActions(QWidget *parent = nullptr);
    ~DistributionActions() override;

    // mailto: with the subject percent-encoded as UTF-8 (blanks as %20), no body.
    static QUrl supportUri();

    bool isResolving() const { return !_distribution.has_value(); }
    bool isBusy() const { return _busy; }
    AccountTile *shareTile() const { return _shareTile; }
    AccountTile *supportTile() const { return _supportTile; }

    QCoro::Task<> share();
    QCoro::Task<> support();

    inline static const QString ShareTitle = QStringLiteral("معرفی برنامه به دیگران");
    inline static const QString SupportTitle = QStringLiteral("ارتباط با پشتیبانی و توسعه\u200Cدهنده");
    inline static const QString SupportSubject = QStringLiteral("پشتیبانی وسک موسسه");
    inline static const QString ShareFallbackNotice = QStringLiteral(
        "اشتراک\u200Cگذاری در دسترس نیست؛ متن معرفی و لینک برنامه کپی شد. آن را در پیامک یا پیام\u200Cرسان جایگذاری کنید.");
    inline static const QString MailFallbackNotice =
        QStringLiteral("برنامهٔ ایمیل در دسترس نیست؛ نشانی پشتیبانی کپی شد.");
    inline static const QString CopyDialogTitle = QStringLiteral("کپی اطلاعات");
    inline static const QString CloseText = QStringLiteral("بستن");

private:
    QCoro::Task<> _resolve();
    QCoro::Task<> copyOrShow(QString text, QString notice);
    void notice(const QString &text);
    void setBusy(bool busy);
    void refreshRows();

    std::optional<AppDistribution> _distribution;
    bool _busy = false;
    AccountTile *_shareTile;
    AccountTile *_supportTile;
};
