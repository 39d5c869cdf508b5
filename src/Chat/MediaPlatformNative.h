#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class AudioPlayer;
class QFile;

// The files the client writes for a moment: voice recordings before they are sent, downloads
// handed to the default application, audio copies played in the client. They live in a
// private folder of the user inside the temporary folder (0700 where the system has modes),
// are created exclusively with owner-only permissions and never replace or follow an existing
// file or link. Failures throw std::runtime_error; its text is what the user may see.
namespace MediaPlatformNative {

inline constexpr const char *NoApplicationText = "برنامه\u200Cای برای بازکردن این نوع فایل پیدا نشد.";
inline constexpr const char *MicrophoneSettingsText = "تنظیمات میکروفن را از تنظیمات دستگاه باز کنید.";
inline constexpr const char *PlaybackTimeoutText = "پخش فایل صوتی شروع نشد.";

// A new path for a voice take ("voice-<microseconds>.wav" in the private folder); creates the
// folder, not the file. Two calls never give the same path.
QString recordingPath();
QByteArray readRecording(const QString &path);
// Deletes the file when a path is given and a file (or link) is there; nothing otherwise.
void removeRecording(const std::optional<QString> &path);

// Writes the bytes to a new private file and opens it in the default application. Only types
// a user expects to open (documents, images, audio, video, archives, plain text) are written;
// any other type, or a launcher that opens nothing, throws NoApplicationText and leaves no
// file behind. The opened file stays until the next start: the application needs it.
void openMedia(const QByteArray &bytes, const QString &fileName);
// Writes the bytes to a new private file, plays it on the player and completes once playing
// has started; the result is the file's path, which the caller removes with removeRecording.
// A playback that fails or does not start in time removes the file and throws.
QCoro::Task<QString> playMedia(AudioPlayer *player, QByteArray bytes, QString fileName, QString contentType);

// The same for files written as their bytes come (downloads), so no file is held in memory.
// A new private file for `fileName` ("chat-<microseconds>-<safe name>"), open for writing.
std::unique_ptr<QFile> createFile(const QString &fileName);
// Puts a file made by createFile on disk and closes it; its path. A file that cannot be
// finished is removed and throws.
QString closeFile(QFile &file);
// A new private file holding the bytes, closed; its path.
QString writeFile(const QByteArray &bytes, const QString &fileName);
// A new private copy of the file at `source`, named for `fileName`; its path.
QString copyFile(const QString &source, const QString &fileName);
// Opens a finished private file as openMedia does; a type it does not open, or a launcher
// that opens nothing, removes the file and throws NoApplicationText.
void openFile(const QString &path);
// Plays a finished private file as playMedia does; a playback that fails removes it.
QCoro::Task<QString> playFile(AudioPlayer *player, QString path, QString contentType);
void openMicrophoneSettings();

// The last segment of a file name after "/" or "\" without direction controls, with < > : " | ? *
// and control characters replaced by "_"; "." and ".." become empty, trailing dots and blanks go, and an over-long
// name is shortened keeping its extension.
QString _name(const QString &fileName);
// Whether openMedia hands a file of this (safe) name to the default application.
bool canOpen(const QString &safeName);

// The private folder, created when missing; throws when it cannot be made private.
QString temporaryFolder();
// Removes what earlier runs left in the private folder. Never throws.
void removeLeftovers();

// Tests keep their files in a folder of their own.
void setTemporaryRootForTests(const QString &root);

} // namespace MediaPlatformNative
