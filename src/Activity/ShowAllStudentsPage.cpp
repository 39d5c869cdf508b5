#include "Activity/ShowAllStudentsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Component/BidiText.h"
#include "Component/ButtonStyles.h"
#include "Component/ClampedLabel.h"
#include "Component/FontStyles.h"
#include "Component/Palette.h"
#include "Component/RecordCard.h"
#include "Platform/Navigator.h"
#include "Server/Addresses.h"

namespace {
// Each part isolated, so neither can reorder the other or the text around.
QString studentShownName(const StudentList &student)
{
    return BidiText::serverText(student.name) + QLatin1Char(' ') + BidiText::serverText(student.lastName);
}

// The student image on a small violet gradient badge, painted once per card.
QLabel *studentBadge(QWidget *parent)
{
    const int size = 44;
    const qreal ratio = 2.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, size, size);
        gradient.setColorAt(0, QColor(0x8B, 0x5C, 0xF6));
        gradient.setColorAt(1, Palette::Violet);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, size, size), 12, 12);
        painter.fillPath(box, gradient);
        static const QImage image(QStringLiteral(":/assets/images/student.png"));
        if (!image.isNull()) {
            const QRectF inner(7, 7, size - 14, size - 14);
            painter.drawImage(inner, image.scaled(QSize(qRound(inner.width() * ratio), qRound(inner.height() * ratio)),
                                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}
} // namespace

ShowAllStudentsPage::ShowAllStudentsPage(int branchId, int instituteId, QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId)
{
    setObjectName(QStringLiteral("ShowAllStudentsPage"));
    RecordList<StudentList>::Inputs in;
    in.look.title = Title;
    in.look.onBack = [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->close(this);
    };
    in.look.grid = {.columns = 2, .cardHeight = 220, .spacing = 12};
    in.look.empty.icon = Icons::pixmap(QStringLiteral("group"), 44, Palette::BadgeGrey, 2.0);
    in.look.empty.title = EmptyTitle;
    in.look.empty.subtitle = EmptyLine;
    in.look.empty.actionText = EmptyAction;
    in.look.empty.actionIcon = QStringLiteral("person-add");
    in.look.empty.actionHeight = 48;
    in.look.noHit = EmptyState::Inputs{};
    in.look.noHit->icon = Icons::pixmap(QStringLiteral("search-off"), 44, Palette::BadgeGrey, 2.0);
    in.look.noHit->title = NoHitTitle;
    in.look.noHit->subtitle = NoHitLine;
    in.look.searchHint = SearchHint;
    in.look.addName = QStringLiteral("addStudentButton");
    in.look.addLink = [branchId, instituteId] {
        return branchId > 0 ? Links::addStudentPage(branchId) : Links::studentBranchPickerPage(instituteId);
    };
    in.look.deleteLook.title = DeleteTitle;
    in.look.deleteLook.closeOnTapOutside = true;
    in.look.deleteWrite.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Delete");
    in.look.deleteWrite.successText = DeletedText;
    in.look.deleteWrite.fallbackText = DeleteFailedText;
    in.load.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Filter");
    in.load.query = JsonQuery{{"instituteBranchId", branchId}};
    // No console line: the toast is the whole report of a failed load here.
    in.load.consolePrefix = std::nullopt;
    in.card = [this](const StudentList &student) { return _buildStudentCard(student); };
    in.matches = [](const StudentList &student, const QString &needle) {
        return (student.name + QLatin1Char(' ') + student.lastName).toLower().contains(needle) ||
               student.userName.toLower().contains(needle);
    };
    // The box keeps its text, but a reload shows every student until the text changes again.
    in.reloadKeepsSearch = false;
    in.deleteMessage = [](const StudentList &student) {
        return QStringLiteral("آیا از حذف ") + studentShownName(student) + QStringLiteral(" مطمئن هستید؟");
    };
    in.deleteBody = [](const StudentList &student) {
        return DeleteIdsBody::of(DeleteIdsBody::StudentIds, student.studentId);
    };
    in.editLink = [](const StudentList &student) { return Links::editStudentPage(student); };
    _list = new RecordList<StudentList>(std::move(in), this);
}

QWidget *ShowAllStudentsPage::_buildStudentCard(const StudentList &student)
{
    const ButtonStyles buttons;
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(studentBadge(content), 0, Qt::AlignVCenter);
    auto *name = new ClampedLabel(studentShownName(student), FontStyles().labelRegular16(Palette::Violet), 1,
                                  Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, content);
    name->setObjectName(QStringLiteral("studentName"));
    row->addWidget(name, 1);

    auto *edit = buttons.editByIconButton10Bold([this, student] { _list->edit(student); });
    edit->setObjectName(QStringLiteral("editButton"));
    auto *remove = buttons.deleteByIconButton10Bold([this, student] { _list->remove(student); });
    remove->setObjectName(QStringLiteral("deleteButton"));
    auto *card = new RecordCard(content, {{edit, 0}, {remove, 0}});
    card->setObjectName(QStringLiteral("studentCard"));
    return card;
}
