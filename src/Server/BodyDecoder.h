#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// Decodes a body of one content coding in steps of bounded output, so the caller decides how
// much decoded work one call may do and counts every byte against its limit as it comes. The
// client decodes what it offers itself: a decoder reports the stream's end, so a body cut
// short is never taken for the whole.
class BodyDecoder
{
public:
    enum class Step {
        More,   // took what it could; wants more input, or more room for what it still holds
        End,    // the coded stream is complete
        Failed, // not a stream of its coding, or bytes after its end
    };

    virtual ~BodyDecoder() = default;

    // Decodes from `in` (advancing it, `left` counting down) and appends at most `room` bytes
    // to `out`.
    virtual Step decode(const char *&in, qsizetype &left, QByteArray &out, qsizetype room) = 0;
    // Whether the stream came to its end and nothing was begun after it.
    virtual bool ended() const = 0;

    // The decoder of a Content-Encoding value; null for none ("" or "identity"). `known` is
    // false for a coding this client cannot decode.
    static std::unique_ptr<BodyDecoder> forCoding(const QByteArray &coding, bool *known);
    // What the client offers in Accept-Encoding: exactly the codings it decodes.
    static QByteArray offer();
};
