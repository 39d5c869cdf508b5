/*
 * Test fixtures for the class hub: builders of server-shaped Json for a class, its files and its
 * members, a window environment over a FakeServer, and a log counter. A test builds a ClassList
 * with hubClass from classFileJson and classStudentJson rows, opens pages through
 * HubEnvironment::push, and answers the installed picker with files from makeFile. Clock,
 * private-file root and token are set once per environment and shared by every page it opens.
 * RoadLog hooks Qt's message handler for its lifetime and counts matching lines, so a test can
 * wait on count() for a reply no page awaits.
 */
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

#include "Platform/PrivateFiles.h"
#include "TuningScope.h"
#include "Platform/CredentialStore.h"
#include "FakeServer.h"
#include "ServerApp.h"
#include "ListItem/ClassList.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"
#include "TestFilePicker.h"
#include "TestLauncher.h"
#include "UiHelpers.h"

// 18:00 on 1403/07/01.
inline QDateTime hubTestNow()
{
    // A fixed moment used as the wall clock, so date-dependent text is the same on every run.
    return QDateTime(QDate(2024, 9, 22), QTime(18, 0, 40));
}

// Every file belongs to class 9. The description is built from the title, so two files with
// different titles also differ in description.
inline Json classFileJson(int id, const QString &title, int type, const QString &file = QStringLiteral("uploads/a.pdf"))
{
    return Json{{"classFileId", id},
                {"classId", 9},
                {"file", file.toStdString()},
                {"classFileType", type},
                {"title", title.toStdString()},
                {"description", ("درباره " + title).toStdString()},
                {"createDate", "2024-09-10T10:00:00"},
                {"updateDate", "2024-09-10T10:00:00"}};
}

// A membership of class 9 whose marks are all empty except `quiz`.
inline Json classStudentJson(int classStudentId, int studentId, const QString &name, const QString &lastName,
                             const QString &quiz = {})
{
    Json row{{"classStudentId", classStudentId},
             {"classId", 9},
             {"studentId", studentId},
             {"mark", ""},
             {"final", ""},
             {"quiz", quiz.toStdString()},
             {"homework", ""},
             {"activity", ""},
             {"createDate", "2024-09-02T10:00:00"},
             {"updateDate", "2024-09-02T10:00:00"}};
    // Only a null name leaves the nested student out. An empty but non-null QString still adds a
    // student with an empty name.
    if (!name.isNull())
        row["student"] =
            Json{{"studentId", studentId}, {"name", name.toStdString()}, {"lastName", lastName.toStdString()}};
    return row;
}

// Class 9 of teacher 3, Saturdays and Mondays from 1403/07/01 to 1403/10/30.
inline std::shared_ptr<ClassList> hubClass(Json files = Json::array(), Json students = Json::array(),
                                           bool withLevel = true)
{
    Json json{{"classId", 9},
              {"instituteBranchId", 1},
              {"levelId", 2},
              {"name", "مکالمه <b>۱</b>"},
              {"employeeId", 3},
              {"classStatus", 0},
              {"startDate", "1403/07/01"},
              {"endDate", "1403/10/30"},
              {"createDate", "2024-09-01T10:00:00"},
              {"updateDate", "2024-09-01T10:00:00"},
              {"classTimes", Json::array({Json{{"classTimeId", 1},
                                               {"classId", 9},
                                               {"day", "شنبه"},
                                               {"fromTime", "10:00"},
                                               {"toTime", "12:00"},
                                               {"createDate", "2024-09-01T10:00:00"},
                                               {"updateDate", "2024-09-01T10:00:00"}}})},
              {"classStudents", std::move(students)},
              {"classFiles", std::move(files)}};
    // With `withLevel` false the "level" key is absent altogether, so fromJson sees only levelId
    // 2.
    if (withLevel)
        json["level"] = Json{{"levelId", 2},
                             {"instituteId", 1},
                             {"name", "مقدماتی"},
                             {"createDate", "2024-01-10T09:00:00"},
                             {"updateDate", "2024-01-10T09:00:00"}};
    // Returned shared so several pages in one test can hold the same class.
    return std::make_shared<ClassList>(ClassList::fromJson(json));
}

// Part names of a multipart request in the order they were sent, for comparing what an upload
// carried.
inline QStringList partNames(const FakeRequest &request)
{
    QStringList names;
    for (const FakePart &part : request.parts)
        names << part.name;
    return names;
}

// A window over a FakeServer, signed in with a token, with a test picker and launcher.
struct HubEnvironment : ServerApp {
    // Created before the constructor body runs. It serves both as the PrivateFiles temporary root
    // and as makeFile's folder.
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    TestFilePicker *picker = nullptr;
    TestLauncher *launcher = nullptr;

    TuningScope tuning;

    // The clock and the private-file root are set before openWindow, so the window sees them from
    // its first page. The token is written only after the window is open.
    explicit HubEnvironment(QSize size = QSize(800, 900))
    {
        tuning->wallClock = &hubTestNow;
        PrivateFiles::setTemporaryRootForTests(folder->path());
        openWindow(size);
        app->credentials().values[AccessTokenKey] = "tok";
        picker = TestFilePicker::install();
        launcher = TestLauncher::install();
    }
    // The body runs before the members are destroyed, so stop() happens while the temporary folder
    // and the tuning still exist.
    ~HubEnvironment() { stop(); }

    // The page on top of a placeholder, so it can close.
    QFuture<QVariant> push(QWidget *page)
    {
        // The returned future is the navigator's result for `page`.
        app->setPage(new QWidget);
        return app->navigator()->push(page);
    }

    // A file on disk for the picker to answer.
    QString makeFile(const QString &name, const QByteArray &bytes = "content")
    {
        // The file is written only if it opens, but the path is returned either way. A failed
        // write shows up later, when the picker hands out a missing file.
        const QString path = folder->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
};

inline QLabel *label(QWidget *root, const char *name)
{
    return findNamed<QLabel>(root, name);
}

// Counts the road's answer lines that hold `line`, to know when an answer nobody waits for came.
class RoadLog
{
public:
    explicit RoadLog(QString line) : _line(std::move(line))
    {
        // Only one RoadLog works at a time: a second overwrites s_self, and the first one's
        // destructor then clears it.
        s_self = this;
        _previous = qInstallMessageHandler(&RoadLog::handle);
    }
    ~RoadLog()
    {
        // Puts back the handler that was active at construction, which undoes nesting only in
        // reverse order.
        qInstallMessageHandler(_previous);
        s_self = nullptr;
    }
    int count() const { return _count.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Counts first, then hands the message to the previous handler, so the normal log output
        // still appears.
        if (s_self && message.contains(s_self->_line))
            ++s_self->_count;
        if (s_self && s_self->_previous)
            s_self->_previous(type, context, message);
    }
    inline static RoadLog *s_self = nullptr;
    QString _line;
    // Atomic because Qt calls the handler on whichever thread logs, which may be a server thread.
    std::atomic<int> _count{0};
    QtMessageHandler _previous = nullptr;
};
