#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Wraps a hub's content. A narrow window shows the content alone; a wide one adds the side
// menu (the role's title, the main lists, the account and the sign-out) and a heading. The
// content is never re-parented, so it keeps its state across the switch.
class DesktopHomeFrame : public QWidget
{
    Q_OBJECT

public:
    DesktopHomeFrame(QWidget *child, int instituteId, int branchId, int employeeId, bool isTeacher, bool isBranchAdmin,
                     QWidget *parent = nullptr);

    const int instituteId;
    const int branchId;
    const int employeeId;
    const bool isTeacher;
    const bool isBranchAdmin;

    static constexpr int SideMenuWidth = 224;
    static constexpr int ContentMargin = 16;

    QString roleTitle() const;
    QWidget *sideMenu() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *addEntry(QVBoxLayout *list, const QString &objectName, const QString &icon, const QString &title,
                          bool selected = false);
    void applyWidth();
    QCoro::Task<> _signOut();

    QWidget *_child;
    QScrollArea *_sideMenu;
    QWidget *_heading;
    QVBoxLayout *_contentLayout;
    bool _wide = false;
};
