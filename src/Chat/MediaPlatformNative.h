#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

class AudioPlayer;

// What the chat does with the media of its messages: opens them in the default application and
// plays them in the client, in the private files of Platform/PrivateFiles. Failures throw
// std::runtime_error; its text is what the user may see.
namespace MediaPlatformNative {

inline constexpr const char *MicrophoneSettingsText = "تنظیمات میکروفن را از تنظیمات دستگاه باز کنید.";
inline constexpr const char *PlaybackTimeoutText = "پخش فایل صوتی شروع نشد.";

// Writes the bytes to a new private file and opens it in the default application. Only types
// a user expects to open (documents, images, audio, video, archives, plain text) are written;
// any other type, or a launcher that opens nothing, throws PrivateFiles::NoApplicationText and
// leaves no file behind. The opened file stays until the next start: the application needs it.
void openMedia(const QByteArray &bytes, const QString &fileName);
// Writes the bytes to a new private file, plays it on the player and completes once playing
// has started; the result is the file's path, which the caller removes with
// PrivateFiles::removeRecording. A playback that fails or does not start in time removes the
// file and throws.
QCoro::Task<QString> playMedia(AudioPlayer *player, QByteArray bytes, QString fileName, QString contentType);
// Plays a finished private file as playMedia does; a playback that fails removes it.
QCoro::Task<QString> playFile(AudioPlayer *player, QString path, QString contentType);
void openMicrophoneSettings();

} // namespace MediaPlatformNative
