#pragma once

#include <QObject>

#include "Platform/MediaModule.h"

// The media module's root: Qt Multimedia's player on the default output and its audio source on
// the default input. Built as a plugin of its own (institute_media), never into the core.
class QtMediaModule : public QObject, public MediaModule::Backend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID INSTITUTE_MEDIA_MODULE_IID)
    Q_INTERFACES(MediaModule::Backend)

public:
    bool hasAudioOutput() const override;
    std::unique_ptr<MediaModule::Playback> playback(MediaModule::Playback::Events events) override;
    std::unique_ptr<MediaModule::Capture> capture(std::function<void()> interrupted) override;
};
