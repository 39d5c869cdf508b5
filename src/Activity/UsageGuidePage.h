#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QLabel;
class QPushButton;
class QVBoxLayout;

// A short guide to the application written for the signed-in user's role (teacher, branch
// administrator, institute administrator), one collapsible card per section.
class UsageGuidePage : public QWidget
{
    Q_OBJECT

public:
    using Section = std::pair<QString, QString>; // heading, body

    explicit UsageGuidePage(QWidget *parent = nullptr);

    QString role() const { return _role; }
    const QList<Section> &sections() const { return sectionsOf(_role); }
    QString title() const { return titleOf(_role); }

    static const QList<Section> &sectionsOf(const QString &role);
    static QString titleOf(const QString &role);

    inline static const QString IntroText =
        QStringLiteral("این راهنما متناسب با نقش فعلی شما در برنامه نمایش داده می\u200Cشود.");

private:
    void _loadRole();

    QString _role = QStringLiteral("institute");
};

// One section's card: the number in a small circle and the heading; a tap shows or hides the
// justified body under them.
class GuideSectionCard : public QWidget
{
    Q_OBJECT

public:
    GuideSectionCard(int number, const QString &heading, const QString &body, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QString heading() const { return _heading; }
    QString body() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshChevron();

    QString _heading;
    QWidget *_bodyView;
    QPushButton *_header;
    QLabel *_chevron;
};
