// How long the client takes to decode a student list of 10,000 records (times --scale) and to
// convert every day of 1300..1500 (times --scale) to the Gregorian calendar and back. All of it
// runs on the thread that asks, as the decoding worker and a date field do. Today's size runs
// first; both are printed side by side. Exits non-zero when a step cannot be measured (records
// lost, a day that does not come back).
#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <string>

#include "BenchSupport.h"
#include "ListItem/StudentList.h"
#include "Platform/JalaliConverter.h"

namespace {

constexpr const char *Name = "bench_records";
constexpr int TodaysCount = 10000;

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

QCoro::Task<Bench::Figures> run(int scale)
{
    const int count = TodaysCount * scale;
    const QByteArray bytes = studentsAnswer(count);
    Bench::Clock clock;
    clock.start();
    const Json answer = JsonText::parse(bytes);
    const Bench::Lap parsed = clock.lap();
    clock.restart();
    const QList<StudentList> students = StudentList::listFromJson(answer);
    const Bench::Lap read = clock.lap();
    if (students.size() != count)
        co_return Bench::cannotMeasure(Name, std::to_string(students.size()) + " of " + std::to_string(count) +
                                                 " records were read");

    const qint64 first = *JalaliConverter::toJulianDay(1300, 1, 1);
    const qint64 last = *JalaliConverter::toJulianDay(1500, 12, JalaliConverter::monthLength(1500, 12));
    const qint64 days = (last - first + 1) * scale;
    qint64 wrong = 0;
    clock.restart();
    for (int round = 0; round < scale; ++round) {
        for (qint64 day = first; day <= last; ++day) {
            const auto jalali = JalaliConverter::fromGregorian(QDate::fromJulianDay(day));
            const auto back =
                jalali ? JalaliConverter::toGregorian(jalali->year, jalali->month, jalali->day) : std::nullopt;
            wrong += back && back->toJulianDay() == day ? 0 : 1;
        }
    }
    const Bench::Lap converted = clock.lap();
    if (wrong != 0)
        co_return Bench::cannotMeasure(Name, std::to_string(wrong) + " days did not come back");

    std::printf("%s %dx: %d records, %lld bytes; %lld days\n", Name, scale, count, qint64(bytes.size()), days);
    Bench::Figures figures;
    Bench::add(figures, "students: parse, cpu", parsed.cpu);
    Bench::add(figures, "students: records from the parse, cpu", read.cpu);
    Bench::add(figures, "students: per record in all, cpu", (parsed.cpu + read.cpu) * 1e3 / count, 0, "us");
    Bench::add(figures, "Jalali days there and back, cpu", converted.cpu);
    Bench::add(figures, "Jalali: per day, cpu", converted.cpu * 1e6 / double(days), 0, "ns");
    co_return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return Bench::runScaled(Name, argc, argv, run);
}
