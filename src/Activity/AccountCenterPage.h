#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Activity/Links.h"

class QLabel;
class AccountTile;

// The signed-in user's account menu: who is signed in, the role's account tiles, sharing and
// support, and the sign-out. Everything it shows comes from the preferences store, read once
// when it is made.
class AccountCenterPage : public QWidget
{
    Q_OBJECT

public:
    explicit AccountCenterPage(QWidget *parent = nullptr);

    QString displayName() const { return _displayName; }
    bool isTeacher() const { return _isTeacher; }
    bool isInstituteAdmin() const { return _isInstituteAdmin; }

    // The first user-perceived character of the name (a whole grapheme), or "و" for none.
    static QString avatarLetter(const QString &name);

    QCoro::Task<> _logout();

    inline static const QString Title = QStringLiteral("حساب کاربری");
    inline static const QString DefaultName = QStringLiteral("کاربر آموزشگاه");
    inline static const QString TeacherRole = QStringLiteral("حساب استاد");
    inline static const QString StaffRole = QStringLiteral("حساب موسسه و شعبه\u200Cها");
    inline static const QString SignOutText = QStringLiteral("خروج از حساب");

private:
    void _loadProfile();
    void rebuild();
    // The reader of the terms (true) or the privacy text, through the link table.
    static Links::PageLink legalLink(bool terms);

    QString _displayName = DefaultName;
    bool _isTeacher = false;
    bool _isInstituteAdmin = false;

    QLabel *_avatar;
    QLabel *_name;
    QLabel *_role;
    QWidget *_contactCard;
    QWidget *_attendanceCard;
    AccountTile *_chatsTile;
};
