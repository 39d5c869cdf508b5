#pragma once

class QThreadPool;

// The threads of the client's own long work: decoding and draining answers, building and
// searching lists, letting go of large ones, reading picked files. Qt's raster engine shares a
// large blend, a smooth scaling or a conversion out to its global pool and the window's thread
// waits for every piece, so work that may run for a while never goes there: a paint does not
// wait for a decode.
//
//     QtConcurrent::run(Workers::pool(), [body] { return decode(body); });
//     Workers::pool()->start([old = std::move(records)] {});
namespace Workers {

// As many threads as the machine has cores, made on first use. The application waits for its
// work as it goes, as it does for the global pool.
QThreadPool *pool();

} // namespace Workers
