// A student list of 10,000 records as cards, against a bare QListView of 10,000 strings in the
// same run: the time from the answer's bytes to the first painted frame, one search keystroke,
// one scroll step, and the memory each adds at its peak. Prints the figures; asserts nothing.
// Goals: 100 ms to show, 16 ms per keystroke and per scroll frame.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "Component/ButtonStyles.h"
#include "Component/ClampedLabel.h"
#include "Component/ListBody.h"
#include "Component/RecordCard.h"
#include "Component/SearchBox.h"
#include "ListItem/StudentList.h"

namespace {

constexpr int Count = 10000;
constexpr int ScrollSteps = 300;

QByteArray studentsAnswer()
{
    const char *names[] = {"سارا", "علی", "مریم", "رضا", "زهرا", "Hossein", "Neda"};
    const char *lastNames[] = {"رضایی", "محمدی", "کریمی", "حسینی", "Ahmadi"};
    Json answer = Json::array();
    for (int i = 0; i < Count; ++i) {
        answer.push_back({{"studentId", i},
                          {"instituteBranchId", 2},
                          {"name", names[i % 7]},
                          {"lastName", lastNames[i % 5]},
                          {"userName", "student" + std::to_string(i)},
                          {"password", "x"},
                          {"mobile", "09120000000"},
                          {"codePosti", "1234567890"},
                          {"address", "تهران، خیابان انقلاب"},
                          {"createDate", "2024-05-01T10:20:30.123Z"},
                          {"updateDate", "2024-05-02T08:00:00"},
                          {"code", 1},
                          {"codemeli", "0012345678"}});
    }
    return JsonText::dump(answer);
}

using Bench::Clock;
using Bench::Lap;
using Bench::Laps;
using Bench::Memory;

// What the student page shows for one record: the badge and name, then edit and delete.
QWidget *studentCard(const StudentList &student, const ButtonStyles &buttons, const QPixmap &badge)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(RecordCard::iconTile(badge, 40, QColor(0xEE, 0xE9, 0xFB), 10, content));
    const TextStyle nameStyle = FontStyles::style(FontStyles::Regular, 16, QColor(0x51, 0x32, 0xB8));
    row->addWidget(new ClampedLabel(student.name + QLatin1Char(' ') + student.lastName, nameStyle, 1,
                                    Qt::AlignRight | Qt::AlignVCenter, content),
                   1);
    auto *edit = buttons.editByIconButton10Bold([] {});
    edit->setObjectName(QStringLiteral("editButton"));
    auto *remove = buttons.deleteByIconButton10Bold([] {});
    remove->setObjectName(QStringLiteral("deleteButton"));
    auto *card = new RecordCard(content, {{edit, 0}, {remove, 0}});
    card->setObjectName(QStringLiteral("studentCard"));
    return card;
}

bool matches(const StudentList &student, const QString &needle)
{
    return (student.name + QLatin1Char(' ') + student.lastName).toLower().contains(needle) ||
           student.userName.toLower().contains(needle);
}

void printRow(const char *what, Lap cards, Lap bare, double goal)
{
    std::printf("  %-36s cards %8.2f ms (cpu %8.2f)   QListView %8.2f ms (cpu %8.2f)   goal %.0f ms%s\n", what,
                cards.wall, cards.cpu, bare.wall, bare.cpu, goal, cards.cpu <= goal ? "" : "   (over)");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QByteArray bytes = studentsAnswer();
    Clock timer;

    // The bare list first: its model, filter and view of the same names.
    QWidget bareWindow;
    bareWindow.resize(1000, 700);
    auto *bareColumn = new QVBoxLayout(&bareWindow);
    auto *view = new QListView;
    bareColumn->addWidget(view);
    bareWindow.show();
    app.processEvents();

    Memory memory;
    memory.begin();
    timer.start();
    const QList<StudentList> bareRecords = StudentList::listFromJson(JsonText::parse(bytes));
    QStringList strings;
    strings.reserve(bareRecords.size());
    for (const StudentList &student : bareRecords)
        strings << student.name + QLatin1Char(' ') + student.lastName + QLatin1Char(' ') + student.userName;
    auto *model = new QStringListModel(strings, view);
    auto *proxy = new QSortFilterProxyModel(view);
    proxy->setSourceModel(model);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    view->setModel(proxy);
    bareWindow.repaint();
    const Lap bareShow = timer.lap();
    const double bareMemory = memory.peakMiB();

    timer.restart();
    proxy->setFilterFixedString(QStringLiteral("student12"));
    bareWindow.repaint();
    const Lap bareSearch = timer.lap();
    proxy->setFilterFixedString(QString());
    bareWindow.repaint();

    Laps bareScroll;
    for (int i = 0; i < ScrollSteps; ++i) {
        timer.restart();
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        bareWindow.repaint();
        bareScroll.all.push_back(timer.lap());
    }
    bareWindow.hide();

    // The cards: the page stands with its search box and loading indicator when the answer comes.
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(1000, 700);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *body = new ListBody(EmptyState::Inputs{});
    body->setGrid({.columns = 2, .cardHeight = 220, .spacing = 12});
    column->addWidget(body);
    QList<StudentList> all;
    QList<StudentList> shown;
    const ButtonStyles buttons;
    const QPixmap badge(QStringLiteral(":/assets/images/student.png"));
    const QPixmap badgeSmall = badge.isNull() ? QPixmap() : badge.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const auto factory = [&](int index) { return studentCard(shown.at(index), buttons, badgeSmall); };
    auto *search = new SearchBox({.hint = QStringLiteral("جستجوی نام، نام خانوادگی یا نام کاربری")});
    body->setTop(search);
    body->setLoading(true);
    window.show();
    app.processEvents();

    memory.begin();
    timer.restart();
    all = StudentList::listFromJson(JsonText::parse(bytes));
    const Lap decoded = timer.lap();
    shown = all;
    body->setCards(int(shown.size()), factory);
    body->setLoading(false);
    window.repaint();
    const Lap cardsShow = timer.lap();
    app.processEvents(); // the cards a later setCards drops go here, as in the running client
    const double cardsMemory = memory.peakMiB();
    const int built = int(body->cards().size());

    timer.restart();
    const QString needle = QStringLiteral("student12").trimmed().toLower();
    QList<StudentList> found;
    for (const StudentList &student : std::as_const(all))
        if (matches(student, needle))
            found.append(student);
    shown = std::move(found);
    body->setSearching(true);
    body->setCards(int(shown.size()), factory);
    window.repaint();
    const Lap cardsSearch = timer.lap();
    const int hits = int(shown.size());
    shown = all;
    body->setSearching(false);
    body->setCards(int(shown.size()), factory);
    window.repaint();
    app.processEvents();

    Laps cardsScroll;
    QScrollBar *bar = body->scrollArea()->verticalScrollBar();
    for (int i = 0; i < ScrollSteps; ++i) {
        timer.restart();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        window.repaint();
        cardsScroll.all.push_back(timer.lap());
        app.processEvents(); // let the dropped cards go, as the event loop would between frames
    }

    std::printf("bench_lists: %d students, answer %lld bytes, %d cards built of %d (2 columns, 220 high)\n", Count,
                qint64(bytes.size()), built, Count);
    std::printf("  %-36s       %8.2f ms (cpu %8.2f)\n", "of which decode (parse + records)", decoded.wall,
                decoded.cpu);
    printRow("answer to first painted frame", cardsShow, bareShow, 100);
    printRow("search keystroke (filter + paint)", cardsSearch, bareSearch, 16);
    std::printf("  %-34s %d hits\n", "", hits);
    printRow("scroll step, mean", cardsScroll.mean(), bareScroll.mean(), 16);
    printRow("scroll step, worst", cardsScroll.worst(), bareScroll.worst(), 16);
    std::printf("  %-36s cards %8.2f MiB              QListView %8.2f MiB\n", "peak memory added", cardsMemory,
                bareMemory);
    return 0;
}
