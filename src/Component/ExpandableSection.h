#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "Component/FontStyles.h"

class QLabel;
class QToolButton;

// A heading line that opens and closes the content under it; a chevron at its end shows which.
// The content is the caller's widget, kept (with its texts) while closed.
class ExpandableSection : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        QString title;
        QString icon;                        // one of assets/icons before the title; "" for none
        bool expanded = false;               // open at first
        std::optional<TextStyle> titleStyle; // absent: semi-bold 14
        // What the section belongs to (a student), read after its title where many alike
        // sections stand in one list; "" for none.
        QString owner;
    };

    ExpandableSection(Inputs inputs, QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setExpanded(bool expanded);
    bool isExpanded() const { return _expanded; }
    void toggle() { setExpanded(!_expanded); }
    // The heading, a button: a press opens or closes the section.
    QToolButton *header() const { return _header; }
    QWidget *content() const { return _content; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void refreshChevron();
    void refreshName();

    bool _expanded;
    QToolButton *_header;
    QLabel *_title;
    QLabel *_chevron;
    QWidget *_content;
    QString _owner;
};
