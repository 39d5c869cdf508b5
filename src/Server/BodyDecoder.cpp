/*
 * Decodes a compressed body step by step. forCoding picks a decoder from a Content-Encoding name.
 * Each decode call consumes what it can from in and left, appends at most room bytes to out, and
 * reports More, End or Failed. Inflater reads gzip, including several members, and deflate,
 * telling a zlib stream from raw deflate by its first two bytes. BrotliDecoder exists only when
 * built with INSTITUTE_BROTLI, and offer names exactly the codings forCoding accepts. Once a
 * decoder has failed, every later call fails too.
 */
#include "Server/BodyDecoder.h"

#include <zlib.h>

#if defined(INSTITUTE_BROTLI)
#include <brotli/decode.h>
#endif

#include <algorithm>
#include <limits>

namespace {

// zlib counts in unsigned int.
constexpr qsizetype ZlibMost = std::numeric_limits<uInt>::max() / 2;

// The room a step starts with, for `input` coded bytes: a few times the input, doubled while
// the decoder fills it, so a small answer never takes a buffer of the whole room.
qsizetype firstRoom(qsizetype input, qsizetype room)
{
    constexpr qsizetype Least = qsizetype(16) * 1024;
    // Input 1,000 with room 1 MiB starts at 16,384 bytes; input 100,000 starts at 400,000; neither
    // ever starts past room.
    return std::min(room, std::max(Least, 4 * input));
}

// gzip, or "deflate", which servers send as a zlib stream and now and then as raw deflate.
class Inflater final : public BodyDecoder
{
public:
    explicit Inflater(bool gzip) : _gzip(gzip) {}
    ~Inflater() override
    {
        if (_begun)
            inflateEnd(&_stream);
    }

    Step decode(const char *&in, qsizetype &left, QByteArray &out, qsizetype room) override
    {
        if (_failed)
            return Step::Failed;
        if (!_begun) {
            // Raw deflate or a zlib stream: its first two bytes tell, and go in first.
            if (!_gzip) {
                // Gathers the two header bytes across calls: a single byte returns More and waits
                // for the next piece.
                const qsizetype taken = std::min<qsizetype>(left, 2 - _head.size());
                _head.append(in, taken);
                in += taken;
                left -= taken;
                if (_head.size() < 2)
                    return Step::More;
            }
            if (!begin())
                return fail();
        }
        const qsizetype had = out.size();
        // The held header bytes are inflated before the new input; whatever inflate leaves of them
        // stays in _head for the next call.
        if (!_head.isEmpty()) {
            const char *head = _head.constData();
            qsizetype headLeft = _head.size();
            const Step step = run(head, headLeft, out, room);
            _head = _head.right(headLeft);
            if (step == Step::Failed || !_head.isEmpty())
                return step;
            // Output from the header counts against room, so both runs together append at most
            // room bytes.
            room -= out.size() - had;
            if (room <= 0)
                return Step::More;
        }
        return run(in, left, out, room);
    }

    // An end with header bytes still unconsumed is not an end.
    bool ended() const override { return _ended && !_failed && _head.isEmpty(); }

private:
    Step run(const char *&in, qsizetype &left, QByteArray &out, qsizetype room)
    {
        // After an end, more input is a new gzip member and restarts the stream, while for deflate
        // it is an error.
        if (_ended) {
            if (left == 0)
                return Step::End;
            // A gzip body may hold several members one after another.
            if (!_gzip || inflateReset(&_stream) != Z_OK)
                return fail();
            _ended = false;
        }
        const qsizetype had = out.size();
        // Clamping to ZlibMost keeps the uInt counts zlib takes from overflowing on huge pieces.
        const qsizetype give = std::min(left, ZlibMost);
        room = std::min(room, ZlibMost);
        _stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        _stream.avail_in = uInt(give);
        qsizetype written = 0;
        int result = Z_OK;
        // The buffer doubles from firstRoom up to room while inflate fills it. For input 10,000
        // and room 1,000,000 it tries 40,000, 80,000 and so on, ending at 1,000,000. The loop
        // stops on any result but Z_OK, on output space left over, or at room.
        for (qsizetype size = firstRoom(give, room);; size = std::min(room, 2 * size)) {
            out.resize(had + size);
            _stream.next_out = reinterpret_cast<Bytef *>(out.data() + had + written);
            _stream.avail_out = uInt(size - written);
            result = inflate(&_stream, Z_NO_FLUSH);
            // Counts from `had` across all tries, since each try resumes writing where the last
            // one stopped.
            written = size - qsizetype(_stream.avail_out);
            // Full: the stream may hold more than this room took.
            if (result != Z_OK || _stream.avail_out > 0 || size == room)
                break;
        }
        const qsizetype taken = give - qsizetype(_stream.avail_in);
        in += taken;
        left -= taken;
        // Cuts the spare room from out, so out grows only by the decoded bytes.
        out.resize(had + written);
        switch (result) {
        case Z_STREAM_END:
            _ended = true;
            // Under gzip, More makes the caller call again with the leftover bytes, which then
            // start the next member.
            if (left > 0 && !_gzip)
                return fail();
            return left > 0 ? Step::More : Step::End;
        case Z_OK:
        case Z_BUF_ERROR: // no progress possible until more input comes
            return Step::More;
        default:
            return fail();
        }
    }

    bool begin()
    {
        // Adding 16 to the window bits makes zlib expect and check a gzip header and trailer.
        int windowBits = 16 + MAX_WBITS;
        if (!_gzip) {
            const auto first = uchar(_head.at(0));
            const auto second = uchar(_head.at(1));
            // A zlib header names method 8 with a window of at most 7 and, read as a 16-bit
            // number, is a multiple of 31. For example 0x78 0x9C gives 30,876 = 31 × 996, so it is
            // a zlib stream, and anything else is read as raw deflate.
            const bool zlibHeader =
                (first & 0x0f) == Z_DEFLATED && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
            windowBits = zlibHeader ? MAX_WBITS : -MAX_WBITS;
        }
        // Zeroed allocator fields make zlib use its own allocation.
        _stream = z_stream{};
        if (inflateInit2(&_stream, windowBits) != Z_OK)
            return false;
        _begun = true;
        return true;
    }
    Step fail()
    {
        _failed = true;
        return Step::Failed;
    }

    const bool _gzip;
    z_stream _stream{};
    bool _begun = false;
    bool _ended = false;
    bool _failed = false;
    QByteArray _head;
};

#if defined(INSTITUTE_BROTLI)
class BrotliDecoder final : public BodyDecoder
{
public:
    BrotliDecoder() : _state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliDecoder() override { BrotliDecoderDestroyInstance(_state); }

    Step decode(const char *&in, qsizetype &left, QByteArray &out, qsizetype room) override
    {
        // A state that could not be created makes every call fail.
        if (_failed || !_state)
            return Step::Failed;
        // A brotli stream is read as a single unit here: bytes after its end fail the body.
        if (_ended)
            return left == 0 ? Step::End : fail();
        const qsizetype had = out.size();
        size_t availableIn = size_t(left);
        auto nextIn = reinterpret_cast<const uint8_t *>(in);
        qsizetype written = 0;
        BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
        // Grows the output as Inflater does, stopping once the decoder no longer asks for more
        // output or room is reached.
        for (qsizetype size = firstRoom(left, room);; size = std::min(room, 2 * size)) {
            out.resize(had + size);
            size_t availableOut = size_t(size - written);
            auto nextOut = reinterpret_cast<uint8_t *>(out.data() + had + written);
            result = BrotliDecoderDecompressStream(_state, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
            written = size - qsizetype(availableOut);
            if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT || size == room)
                break;
        }
        in += left - qsizetype(availableIn);
        left = qsizetype(availableIn);
        out.resize(had + written);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            _ended = true;
            // Trailing bytes after a complete stream make the body broken.
            return left > 0 ? fail() : Step::End;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            return Step::More;
        default:
            return fail();
        }
    }

    bool ended() const override { return _ended && !_failed; }

private:
    Step fail()
    {
        _failed = true;
        return Step::Failed;
    }

    BrotliDecoderState *_state;
    bool _ended = false;
    bool _failed = false;
};
#endif

} // namespace

// known tells no decoding needed (empty or identity, null with true) from a coding that cannot be
// decoded (null with false). "br" counts as unknown unless brotli was built in.
std::unique_ptr<BodyDecoder> BodyDecoder::forCoding(const QByteArray &coding, bool *known)
{
    const QByteArray name = coding.trimmed().toLower();
    *known = true;
    if (name.isEmpty() || name == "identity")
        return nullptr;
    if (name == "gzip" || name == "x-gzip")
        return std::make_unique<Inflater>(true);
    if (name == "deflate")
        return std::make_unique<Inflater>(false);
#if defined(INSTITUTE_BROTLI)
    if (name == "br")
        return std::make_unique<BrotliDecoder>();
#endif
    *known = false;
    return nullptr;
}

// Lists only what forCoding decodes, so a server that honors this list never sends a coding the
// client cannot read.
QByteArray BodyDecoder::offer()
{
#if defined(INSTITUTE_BROTLI)
    return QByteArrayLiteral("br, gzip, deflate");
#else
    return QByteArrayLiteral("gzip, deflate");
#endif
}
