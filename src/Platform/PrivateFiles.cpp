#include "Platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

#include "Platform/BidiText.h"
#include "Platform/Clock.h"
#include "Platform/Launcher.h"
#include "Platform/Log.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace {

QString &temporaryRootOverride()
{
    static QString root;
    return root;
}

constexpr int MaxNameLength = 100;
constexpr int CreateAttempts = 16;

[[noreturn]] void failWith(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// What the user reads when the private folder cannot be had; the path and the reason go to the log.
const QString UnusableFolderText =
    QStringLiteral("پوشهٔ فایل‌های موقت برنامه قابل استفاده نیست.");

// A file that cannot be had: the user reads `text`, the log says which file and why.
[[noreturn]] void failWithFile(const char *text, const char *what, const QString &path, const QString &why)
{
    qCWarning(lcApp).noquote() << what << path << "failed:" << why;
    failWith(QString::fromUtf8(text));
}

[[noreturn]] void failWithFolder(const QString &path, const QString &why)
{
    qCWarning(lcApp).noquote() << "The temporary folder" << path << "cannot be used:" << why;
    failWith(UnusableFolderText);
}

// Microseconds since the epoch, strictly increasing within the run, so that two names made in
// the same microsecond (or under a coarse clock) still differ.
qint64 nextStamp()
{
    static qint64 last = 0;
    last = std::max(Clock::nowMicros(), last + 1);
    return last;
}

QString folderName()
{
#ifdef Q_OS_UNIX
    return QStringLiteral(INSTITUTE_PACKAGE_ID "-%1").arg(uint(::getuid()));
#else
    return QStringLiteral(INSTITUTE_PACKAGE_ID);
#endif
}

// POSIX systems share one temporary folder among users, so the folder carries the user's id and
// is checked below. Elsewhere (Windows) the temporary folder can be redirected to a shared one,
// so the folder lives in the user's own local application data, which only the user (and the
// system's administrators) may enter.
QString folderRoot()
{
    if (!temporaryRootOverride().isEmpty())
        return temporaryRootOverride();
#ifdef Q_OS_UNIX
    return QDir::tempPath();
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
#endif
}

QString folderPath()
{
    return folderRoot() + QLatin1Char('/') + folderName();
}

#ifdef Q_OS_UNIX
// The folder must be a real directory of ours that nobody else can enter: the shared temporary
// folder lets anyone create names in it first.
bool isPrivateFolder(const QByteArray &path, bool create, QString *why)
{
    struct stat info {
    };
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT || !create) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::lstat(path.constData(), &info) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        *why = QStringLiteral("not a folder of this user");
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}
#endif

// Every running client holds a lock file of its own below the folder
// ("runs/run-<pid>-<stamp>.lock") from its first use of the folder to its end, so that another
// client's start can tell that the folder's files may still be in use.
QString runsFolder(const QString &folder)
{
    return folder + QStringLiteral("/runs");
}

QMutex &runLocksMutex()
{
    static QMutex mutex;
    return mutex;
}

// By folder: tests move the folder from one test to the next.
std::map<QString, std::unique_ptr<QLockFile>> &runLocks()
{
    static std::map<QString, std::unique_ptr<QLockFile>> locks;
    return locks;
}

// Takes this run's lock in `folder` unless it holds one there already. Without a lock (a full
// disk, say) the run goes on: only another start's clean-up can then miss it.
void holdRunLock(const QString &folder)
{
    const QMutexLocker locker(&runLocksMutex());
    auto &locks = runLocks();
    if (locks.count(folder) != 0)
        return;
    const QString name = QStringLiteral("run-%1-%2.lock").arg(QCoreApplication::applicationPid()).arg(nextStamp());
    auto lock = std::make_unique<QLockFile>(runsFolder(folder) + QLatin1Char('/') + name);
    lock->setStaleLockTime(0);
    // The folder is the user's alone (see privateFolder), and so is what it holds.
    if (!QDir().mkpath(runsFolder(folder)) || !lock->tryLock(0)) {
        qCWarning(lcApp).noquote() << "The run lock" << lock->fileName() << "cannot be taken";
        return;
    }
    locks.emplace(folder, std::move(lock));
}

bool isOwnRunLock(const QString &folder, const QString &path)
{
    const QMutexLocker locker(&runLocksMutex());
    const auto found = runLocks().find(folder);
    return found != runLocks().end() && found->second->fileName() == path;
}

// Whether another client holds a run lock in the folder. The lock of a run that ended without
// taking it away (a crash) is stale: it is removed on the way.
bool anotherRunHolds(const QDir &folder)
{
    const auto entries = QDir(runsFolder(folder.path()))
                             .entryInfoList({QStringLiteral("run-*.lock")}, QDir::Files | QDir::Hidden | QDir::System);
    bool held = false;
    for (const QFileInfo &entry : entries) {
        if (isOwnRunLock(folder.path(), entry.filePath()))
            continue;
        QLockFile probe(entry.filePath());
        probe.setStaleLockTime(0);
        if (probe.tryLock(0))
            probe.unlock();
        else if (probe.error() == QLockFile::LockFailedError)
            held = true;
    }
    return held;
}

QString privateFolder(bool create)
{
    QString path = folderPath();
#ifdef Q_OS_UNIX
    QString why;
    if (!isPrivateFolder(QFile::encodeName(path), create, &why))
        failWithFolder(path, why);
#else
    // Its parent is the user's own (see folderRoot), and so, by inheritance, is the folder.
    if (create && !QDir().mkpath(path))
        failWithFolder(path, QStringLiteral("it cannot be created"));
#endif
    if (create || QFileInfo(path).isDir())
        holdRunLock(path);
    return path;
}

bool flushToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    return true;
#endif
}

bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Creates a new file that did not exist (no replacing, no following a link), readable and
// writable by the owner alone, open for writing. A taken name is retried with a new stamp.
std::unique_ptr<QFile> createNewFile(const QString &safeName)
{
    const QString folder = privateFolder(true);
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const QString path = QStringLiteral("%1/chat-%2-%3").arg(folder).arg(nextStamp()).arg(safeName);
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (somethingAt(path))
                continue;
            failWithFile(PrivateFiles::CreateFailedText, "Creating", path, file->errorString());
        }
        return file;
    }
    failWithFile(PrivateFiles::CreateFailedText, "Creating a new file in", folder,
                 QStringLiteral("every name was taken"));
}

// The file's bytes on disk and the file closed; a file that cannot be finished is removed.
QString finishFile(QFile &file)
{
    QString path = file.fileName();
    if (file.error() != QFileDevice::NoError || !flushToDisk(file)) {
        const QString why = file.errorString();
        file.close();
        QFile::remove(path);
        failWithFile(PrivateFiles::WriteFailedText, "Writing", path, why);
    }
    file.close();
    return path;
}

QString writeNewFile(const QByteArray &bytes, const QString &safeName)
{
    const std::unique_ptr<QFile> file = createNewFile(safeName);
    file->write(bytes);
    return finishFile(*file);
}

// What a user expects a default application to open. Never programs, scripts, installers,
// shortcuts or web pages.
const QSet<QString> &openableSuffixes()
{
    static const QSet<QString> suffixes = {
        // documents
        QStringLiteral("pdf"),
        QStringLiteral("doc"),
        QStringLiteral("docx"),
        QStringLiteral("xls"),
        QStringLiteral("xlsx"),
        QStringLiteral("ppt"),
        QStringLiteral("pptx"),
        QStringLiteral("pps"),
        QStringLiteral("ppsx"),
        QStringLiteral("odt"),
        QStringLiteral("ods"),
        QStringLiteral("odp"),
        QStringLiteral("rtf"),
        QStringLiteral("epub"),
        // plain text
        QStringLiteral("txt"),
        QStringLiteral("csv"),
        QStringLiteral("md"),
        QStringLiteral("log"),
        // images
        QStringLiteral("jpg"),
        QStringLiteral("jpeg"),
        QStringLiteral("png"),
        QStringLiteral("gif"),
        QStringLiteral("bmp"),
        QStringLiteral("webp"),
        QStringLiteral("tif"),
        QStringLiteral("tiff"),
        QStringLiteral("heic"),
        QStringLiteral("heif"),
        // audio
        QStringLiteral("mp3"),
        QStringLiteral("wav"),
        QStringLiteral("m4a"),
        QStringLiteral("aac"),
        QStringLiteral("ogg"),
        QStringLiteral("oga"),
        QStringLiteral("opus"),
        QStringLiteral("flac"),
        QStringLiteral("wma"),
        QStringLiteral("amr"),
        // video
        QStringLiteral("mp4"),
        QStringLiteral("m4v"),
        QStringLiteral("mov"),
        QStringLiteral("avi"),
        QStringLiteral("mkv"),
        QStringLiteral("webm"),
        QStringLiteral("wmv"),
        QStringLiteral("3gp"),
        QStringLiteral("mpeg"),
        QStringLiteral("mpg"),
        // archives
        QStringLiteral("zip"),
        QStringLiteral("rar"),
        QStringLiteral("7z"),
        QStringLiteral("tar"),
        QStringLiteral("gz"),
        QStringLiteral("tgz"),
        QStringLiteral("bz2"),
        QStringLiteral("xz"),
    };
    return suffixes;
}

QString suffixOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

// Windows drops trailing dots and blanks, which would change the type ("a.exe." is a.exe).
void dropTrailingDotsAndBlanks(QString &name)
{
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
}

// The device names Windows reserves in any letter case, also with an extension ("nul.txt") or
// blanks before it. Superscript 1 to 3 count as digits there.
bool isWindowsDeviceName(const QString &name)
{
    QString base = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    static const QSet<QString> plain = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                        QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar digit = base.at(3);
    return (digit >= QLatin1Char('0') && digit <= QLatin1Char('9')) || digit == QChar(0xB9) || digit == QChar(0xB2) ||
           digit == QChar(0xB3);
}

} // namespace

namespace PrivateFiles {

QString _name(const QString &fileName)
{
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // Direction controls go: a saved "report" U+202E "fdp.exe" is the program it is, by name too.
    QString name = BidiText::withoutDirectionControls(separator >= 0 ? fileName.mid(separator + 1) : fileName);
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            (c.unicode() >= 0x80 && c.unicode() <= 0x9F))
            c = QLatin1Char('_');
    }
    dropTrailingDotsAndBlanks(name);
    if (isWindowsDeviceName(name))
        name.prepend(QLatin1Char('_'));
    if (name.size() > MaxNameLength) {
        QString suffix = suffixOf(name).isEmpty() ? QString() : name.mid(name.lastIndexOf(QLatin1Char('.')));
        if (suffix.size() > 16)
            suffix.clear();
        qsizetype keep = MaxNameLength - suffix.size();
        if (name.at(keep - 1).isHighSurrogate())
            --keep;
        QString stem = name.left(keep);
        // The cut may end in dots or blanks, which Windows drops.
        dropTrailingDotsAndBlanks(stem);
        // A type too long to keep is gone; the cut must not leave another one behind
        // ("a.pdf.<long>" is no pdf).
        const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
        if (suffix.isEmpty() && dot > 0)
            stem[dot] = QLatin1Char('_');
        name = stem + suffix;
    }
    return name;
}

bool canOpen(const QString &safeName)
{
    return openableSuffixes().contains(suffixOf(safeName));
}

QString temporaryFolder()
{
    return privateFolder(true);
}

QString recordingPath()
{
    const QString folder = privateFolder(true);
    QString path;
    do
        path = QStringLiteral("%1/voice-%2.wav").arg(folder).arg(nextStamp());
    while (somethingAt(path));
    return path;
}

QByteArray readRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failWithFile(ReadFailedText, "Reading", path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        failWithFile(ReadFailedText, "Reading", path, file.errorString());
    return bytes;
}

void removeRecording(const std::optional<QString> &path)
{
    if (!path || path->isEmpty() || !somethingAt(*path))
        return;
    QFile file(*path);
    if (!file.remove())
        failWithFile(RemoveFailedText, "Removing", *path, file.errorString());
}

std::unique_ptr<QFile> createFile(const QString &fileName)
{
    return createNewFile(_name(fileName));
}

QString closeFile(QFile &file)
{
    return finishFile(file);
}

QString writeFile(const QByteArray &bytes, const QString &fileName)
{
    return writeNewFile(bytes, _name(fileName));
}

QString copyFile(const QString &source, const QString &fileName)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        failWithFile(CopyFailedText, "Copying", source, from.errorString());
    const std::unique_ptr<QFile> file = createNewFile(_name(fileName));
    // In pieces: a file is never held whole in memory.
    constexpr qint64 Piece = 256LL * 1024;
    while (!from.atEnd()) {
        const QByteArray piece = from.read(Piece);
        if (piece.isEmpty() || file->write(piece) != piece.size())
            break;
    }
    if (from.error() != QFileDevice::NoError || !from.atEnd()) {
        const QString path = file->fileName();
        file->close();
        QFile::remove(path);
        failWithFile(CopyFailedText, "Copying", source, from.errorString());
    }
    return finishFile(*file);
}

void openFile(const QString &path)
{
    if (!canOpen(QFileInfo(path).fileName()) || !Launcher::instance().openUrl(QUrl::fromLocalFile(path))) {
        QFile::remove(path);
        failWith(QString::fromUtf8(NoApplicationText));
    }
}

void removeLeftovers()
{
    try {
        const QDir folder(privateFolder(false));
        // Listed before the other runs are looked for: a client that starts after the look
        // made its files after the list, and one that started before it is seen.
        const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (anotherRunHolds(folder))
            return;
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(QLatin1String("chat-")) ||
                entry.fileName().startsWith(QLatin1String("voice-")))
                QFile::remove(entry.filePath());
        }
    } catch (const std::exception &) {
        // No folder yet, or not ours: nothing of ours to remove.
    }
}

void setTemporaryRootForTests(const QString &root)
{
    {
        // A test's folder goes with the test: its lock is given back while it is still there.
        const QMutexLocker locker(&runLocksMutex());
        runLocks().clear();
    }
    temporaryRootOverride() = root;
}

} // namespace PrivateFiles
