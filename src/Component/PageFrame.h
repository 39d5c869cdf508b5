#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

#include "Component/AppBarWidget.h"
#include "Platform/Palette.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The frame of a page: its object name, right to left, its background, a column with the bar
// at the top and the page's body under it. A page holds one and hands it its body; what differs
// between pages is data in Inputs.
//
//     _frame = PageFrame(this, {.objectName = QStringLiteral("MyPage"),
//                               .bar = {.title = Title, .showProfile = false},
//                               .back = PageFrame::Back::Close});
//     _frame.addBody(scroll);                      // takes the room under the bar
//     ...
//     _frame.appBar()->setRefresh(loading ? nullptr : std::function<void()>([this] { load(); }));
//
// The bar is an AppBarWidget built once from Inputs::bar; a page that shows or hides refresh,
// or changes its title, calls setRefresh / setTitle on it instead of building a new bar. A page
// with a bar of its own (PlainAppBar, AppBarWidgetWithOutIcon, ...) gives it as ownBar.
class PageFrame
{
public:
    // What the bar's back button does when Inputs::bar.onBack is not given.
    enum class Back {
        Request, // a back request (Navigator::maybePop): a top page that is a BackHandler decides
        Close,   // the page closes itself (Navigator::close(page)), wherever it stands
    };

    struct Inputs {
        QString objectName = {};                           // the page's
        std::optional<QColor> background = PageBackground; // absent: the window's own
        AppBarWidget::Inputs bar = {};                     // title, profile, refresh, ...
        Back back = Back::Request;
        QWidget *ownBar = nullptr; // given: stands in place of the AppBarWidget; the page takes it
    };

    static constexpr QColor PageBackground = Palette::PageGrey;

    PageFrame() = default;
    PageFrame(QWidget *page, Inputs inputs);

    // The bar built from Inputs::bar; none with ownBar.
    AppBarWidget *appBar() const { return _appBar; }
    // The bar on top: the AppBarWidget or the page's own.
    QWidget *bar() const { return _bar; }
    // The page's column; the bar is its first item.
    QVBoxLayout *column() const { return _column; }

    // Adds `body` under what the column holds already.
    void addBody(QWidget *body, int stretch = 1) const;

    // Closes `page` (Navigator::close), wherever it stands: Back::Close, for a bar of the page's own.
    static std::function<void()> closer(QWidget *page);

    // A frameless scroll area filling its width with `content`, the way the pages' bodies
    // scroll; added to the column under what it holds.
    QScrollArea *addScrollBody(QWidget *content, const QString &objectName = QString()) const;
    static QScrollArea *scrollArea(QWidget *content, const QString &objectName = QString());
    // Scrolls every scroll area around `widget` so that it stands in view: a field in error is
    // shown where the user can mend it.
    static void bringIntoView(QWidget *widget);
    // `column`, at most `maxWidth` wide, centred in a new widget with `margins` around it: the
    // body of a form or a text on a wide window.
    static QWidget *centred(QWidget *column, int maxWidth, const QMargins &margins, Qt::Alignment alignment = {});

private:
    QWidget *_page = nullptr;
    QVBoxLayout *_column = nullptr;
    QWidget *_bar = nullptr;
    AppBarWidget *_appBar = nullptr;
};
