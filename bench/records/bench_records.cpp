// Prints how long the client takes to decode a large student list and to convert dates.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "ListItem/StudentList.h"
#include "Platform/JalaliConverter.h"

namespace {

QByteArray studentsAnswer(int count)
{
    Json answer = Json::array();
    for (int i = 0; i < count; ++i) {
        answer.push_back({{"studentId", i},
                          {"instituteBranchId", 2},
                          {"name", "سارا"},
                          {"lastName", "رضایی"},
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    const int count = 10000;
    const QByteArray bytes = studentsAnswer(count);
    QElapsedTimer timer;
    timer.start();
    const Json answer = JsonText::parse(bytes);
    const qint64 parsedNs = timer.nsecsElapsed();
    const QList<StudentList> students = StudentList::listFromJson(answer);
    const qint64 totalNs = timer.nsecsElapsed();
    std::printf("students: %d records, %lld bytes: parse %.2f ms, records %.2f ms, %.2f us per record in all\n",
                int(students.size()), qint64(bytes.size()), parsedNs / 1e6, (totalNs - parsedNs) / 1e6,
                totalNs / 1e3 / count);

    const qint64 first = *JalaliConverter::toJulianDay(1300, 1, 1);
    const qint64 last = *JalaliConverter::toJulianDay(1500, 12, JalaliConverter::monthLength(1500, 12));
    qint64 checksum = 0;
    timer.restart();
    for (qint64 day = first; day <= last; ++day) {
        const auto jalali = JalaliConverter::fromGregorian(QDate::fromJulianDay(day));
        const auto back = JalaliConverter::toGregorian(jalali->year, jalali->month, jalali->day);
        checksum += back->toJulianDay() - day;
    }
    const qint64 dayNs = timer.nsecsElapsed();
    const qint64 days = last - first + 1;
    std::printf("Jalali 1300..1500: %lld days there and back in %.2f ms, %.1f ns per day (checksum %lld)\n", days,
                dayNs / 1e6, double(dayNs) / days, checksum);
    return 0;
}
