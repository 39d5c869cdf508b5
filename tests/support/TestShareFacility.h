#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QFuture>
#include <QPromise>

#include <optional>

#include "Platform/ShareFacility.h"

// Records what was shared and answers from the event loop: done, failed, or held until
// release() (to see what the caller does meanwhile).
class TestShareFacility : public ShareFacility
{
public:
    enum class Answer { Shares, Fails, Holds };

    TestShareFacility() { _release.start(); }
    static TestShareFacility *install(); // owned by the share slot
    QCoro::Task<> shareText(QString text, std::optional<QRect> anchor) override;
    void setAnswer(Answer answer) { _answer = answer; }
    void release();

    QStringList texts() const { return _texts; }
    QList<std::optional<QRect>> anchors() const { return _anchors; }

private:
    Answer _answer = Answer::Shares;
    QPromise<void> _release;
    QFuture<void> _released = _release.future();
    QStringList _texts;
    QList<std::optional<QRect>> _anchors;
};
