#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QFile;

// The files the client writes for a moment: voice recordings before they are sent, downloads
// and answers written as their bytes come, copies handed to the default application. They live
// in a private folder of the user inside the temporary folder (0700 where the system has modes),
// are created exclusively with owner-only permissions and never replace or follow an existing
// file or link. Failures throw std::runtime_error; its text is what the user may see.
namespace PrivateFiles {

inline constexpr const char *NoApplicationText = "برنامه\u200Cای برای بازکردن این نوع فایل پیدا نشد.";
// What a user reads when a private file cannot be made, written, read, copied or removed; the
// path and the system's reason go to the log.
inline constexpr const char *CreateFailedText = "ساختن فایل موقت ممکن نشد.";
inline constexpr const char *WriteFailedText = "نوشتن فایل روی دیسک کامل نشد؛ فضای خالی دیسک را بررسی کنید.";
inline constexpr const char *ReadFailedText = "خواندن فایل ممکن نشد.";
inline constexpr const char *CopyFailedText = "کپی کردن فایل ممکن نشد.";
inline constexpr const char *RemoveFailedText = "پاک کردن فایل موقت ممکن نشد.";

// A new path for a voice take ("voice-<microseconds>.wav" in the private folder); creates the
// folder, not the file. Two calls never give the same path.
QString recordingPath();
QByteArray readRecording(const QString &path);
// Deletes the file when a path is given and a file (or link) is there; nothing otherwise.
void removeRecording(const std::optional<QString> &path);

// Files written as their bytes come (downloads), so no file is held in memory.
// A new private file for `fileName` ("chat-<microseconds>-<safe name>"), open for writing.
std::unique_ptr<QFile> createFile(const QString &fileName);
// Puts a file made by createFile on disk and closes it; its path. A file that cannot be
// finished is removed and throws.
QString closeFile(QFile &file);
// A new private file holding the bytes, closed; its path.
QString writeFile(const QByteArray &bytes, const QString &fileName);
// A new private copy of the file at `source`, named for `fileName`; its path.
QString copyFile(const QString &source, const QString &fileName);
// Opens a finished private file in the default application. Only types a user expects to open
// (documents, images, audio, video, archives, plain text) are opened; any other type, or a
// launcher that opens nothing, removes the file and throws NoApplicationText. The opened file
// stays until the next start: the application needs it.
void openFile(const QString &path);

// The last segment of a file name after "/" or "\" without direction controls, with < > : " | ? *
// and control characters replaced by "_"; "." and ".." become empty, trailing dots and blanks go, and an over-long
// name is shortened keeping its extension.
QString _name(const QString &fileName);
// Whether openFile hands a file of this (safe) name to the default application.
bool canOpen(const QString &safeName);

// The private folder, created when missing; throws when it cannot be made private.
QString temporaryFolder();
// Removes what earlier runs left in the private folder, unless another client is running: its
// files may still be in use. Never throws.
void removeLeftovers();

// Tests keep their files in a folder of their own.
void setTemporaryRootForTests(const QString &root);

} // namespace PrivateFiles
