// The parallel decoder: a ring of rectangle slots in update order, the oldest
// first. A slot is pending from the moment its rectangle is sent to a worker
// (or decoded on the reader's side behind pending ones) until what it told
// the display has been passed on; the display hears of the rectangles
// strictly in order, so it never learns of one whose pixels are not there.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "base/resources.h"
#include "base/status.h"
#include "decode/decode_context.h"
#include "decode/decoder_state.h"
#include "decode/framebuffer.h"
#include "decode/jpeg_source.h"
#include "decode/parallel_decode.h"
#include "decode/rectangle_work.h"
#include "platform/worker_tasks.h"
#include "rfb/byte_source.h"
#include "rfb/encodings.h"

namespace {

constexpr ULONG kMostWorkers = 4;
// Rectangles pending at once, per worker: one decoding, one waiting.
constexpr ULONG kSlotsPerWorker = 2;
constexpr ULONG kMostSlots = kMostWorkers * kSlotsPerWorker;

}  // namespace

struct ParallelDecoder {
    // Started when the first rectangle worth a worker comes: threads that
    // exist cost the whole program (every memory map changed is then told to
    // every processor they ran on), so a session that never needs them never
    // has them.
    WorkerPool *pool;
    ULONG workers;
    bool poolFailed;
    RectangleWork slots[kMostSlots];
    // Each worker's own decoding record (made by the worker on first use):
    // one per worker, not per slot, so that a short session pays for as few
    // records, scratch buffers and JPEG decompressors as it has workers.
    DecodeContext *records[kMostWorkers];
    ULONG slotCount;
    ULONG oldest;   // the first pending slot
    ULONG pending;  // how many are pending, from oldest on
    // Where the update's changes really go (the decoders may be handed the
    // recording sink meanwhile).
    const UpdateSink *sink;
    void *sinkTarget;
    LONG failure;  // the first failed rectangle's status; kStatusOk while none
};

namespace {

// ---- the recording sink ------------------------------------------------------

void record(void *target, const SinkCall &call) {
    auto *work = static_cast<RectangleWork *>(target);
    if (work->callsLost) return;
    if (work->callCount == work->callCapacity) {
        const ULONG capacity = work->callCapacity == 0 ? 64 : work->callCapacity * 2;
        auto *calls = static_cast<SinkCall *>(allocClear(capacity * sizeof(SinkCall)));
        if (calls == nullptr) {
            work->callsLost = true;
            return;
        }
        std::copy(work->calls, work->calls + work->callCount, calls);
        freeMemory(work->calls);
        work->calls = calls;
        work->callCapacity = capacity;
    }
    work->calls[work->callCount++] = call;
}

void recordNothing(void *) {}
void recordChanged(void *target, LONG x, LONG y, LONG width, LONG height) {
    record(target, SinkCall{kCallChanged, x, y, width, height, 0, 0, 0});
}
void recordFilled(void *target, LONG x, LONG y, LONG width, LONG height, ULONG value) {
    record(target, SinkCall{kCallFilled, x, y, width, height, 0, 0, value});
}
void recordCopied(void *target, LONG sourceX, LONG sourceY, LONG x, LONG y, LONG width, LONG height) {
    record(target, SinkCall{kCallCopied, x, y, width, height, sourceX, sourceY, 0});
}
void recordChangedNow(void *target, LONG x, LONG y, LONG width, LONG height) {
    record(target, SinkCall{kCallChangedNow, x, y, width, height, 0, 0, 0});
}

constexpr UpdateSink kRecordingSink = {recordNothing, recordNothing, recordChanged, recordFilled,
                                       recordCopied,  recordChangedNow, recordNothing};

void replayCalls(ParallelDecoder *parallel, const RectangleWork &work) {
    const UpdateSink *sink = parallel->sink;
    if (sink == nullptr) return;
    void *target = parallel->sinkTarget;
    if (work.callsLost) {
        sink->changed(target, work.x, work.y, work.width, work.height);
        return;
    }
    for (ULONG i = 0; i < work.callCount; ++i) {
        const SinkCall &call = work.calls[i];
        switch (call.kind) {
        case kCallChanged: sink->changed(target, call.x, call.y, call.width, call.height); break;
        case kCallFilled: sink->filled(target, call.x, call.y, call.width, call.height, call.value); break;
        case kCallCopied:
            sink->copied(target, call.sourceX, call.sourceY, call.x, call.y, call.width, call.height);
            break;
        default: sink->changedNow(target, call.x, call.y, call.width, call.height); break;
        }
    }
}

// ---- the worker's side -------------------------------------------------------

static_assert(std::is_trivially_default_constructible_v<DecodeContext>, "a worker's record is made zero-filled");

// The record a worker decodes with: nothing of the connection but the
// framebuffer; scratch of its own, and for JPEG a decompressor of its own
// (only Tight reads the decoder state, and on a worker only for that).
DecodeContext *workerRecord(DecodeContext **record, bool jpeg) {
    if (*record == nullptr) {
        *record = static_cast<DecodeContext *>(allocClear(sizeof(DecodeContext)));
        if (*record == nullptr) return nullptr;
        (*record)->sink = &kRecordingSink;
    }
    DecodeContext *worker = *record;
    if (jpeg) {
        if (worker->decoders == nullptr)
            worker->decoders = static_cast<DecoderState *>(allocClear(sizeof(DecoderState)));
        if (worker->decoders == nullptr) return nullptr;
        if (worker->decoders->jpeg == nullptr) worker->decoders->jpeg = createJpegDecompressor();
        if (worker->decoders->jpeg == nullptr) return nullptr;
    }
    return worker;
}

void decodeOnWorker(WorkMessage *message, ULONG index) {
    auto *work = reinterpret_cast<RectangleWork *>(message);
    DecodeContext *worker = workerRecord(&work->records[index], work->jpeg);
    if (worker == nullptr) {
        work->status = kStatusNoMemory;
        return;
    }
    worker->framebuffer = work->framebuffer;
    worker->sinkTarget = work;
    MemorySource memory;
    openMemorySource(&memory, work->bytes, work->length);
    work->status = work->decode(worker, &memory.source, work->x, work->y, work->width, work->height);
}

void freeWorkerRecord(DecodeContext *worker) {
    if (worker == nullptr) return;
    if (worker->decoders != nullptr) destroyJpegDecompressor(worker->decoders->jpeg);
    freeMemory(worker->decoders);
    releaseScratch(worker);
    freeMemory(worker);
}

void freeSlot(RectangleWork *work) {
    freeMemory(work->bytes);
    freeMemory(work->calls);
    *work = RectangleWork{};
}

// ---- the ring ------------------------------------------------------------------

RectangleWork *slotAt(ParallelDecoder *parallel, ULONG index) {
    return &parallel->slots[(parallel->oldest + index) % parallel->slotCount];
}

bool slotDone(ParallelDecoder *parallel, RectangleWork *work) {
    return work->onWorker ? workDone(parallel->pool, &work->message) : work->finished;
}

// The oldest pending slot is done: passes on what it told, unless a rectangle
// before it failed, and frees the slot.
void retireOldest(ParallelDecoder *parallel) {
    RectangleWork *work = slotAt(parallel, 0);
    if (parallel->failure > 0) {
        replayCalls(parallel, *work);
        if (work->status <= 0) parallel->failure = work->status;
    }
    parallel->oldest = (parallel->oldest + 1) % parallel->slotCount;
    --parallel->pending;
}

void retireFinished(ParallelDecoder *parallel) {
    while (parallel->pending > 0 && slotDone(parallel, slotAt(parallel, 0))) retireOldest(parallel);
}

void waitForOldest(ParallelDecoder *parallel) {
    RectangleWork *work = slotAt(parallel, 0);
    if (work->onWorker) waitForWork(parallel->pool, &work->message);
    retireOldest(parallel);
}

bool overlaps(const RectangleWork &work, LONG x, LONG y, LONG width, LONG height) {
    return work.x < x + width && x < work.x + work.width && work.y < y + height && y < work.y + work.height;
}

// Waits for every pending rectangle on a worker that overlaps the area.
void waitForOverlapping(ParallelDecoder *parallel, LONG x, LONG y, LONG width, LONG height) {
    for (ULONG i = 0; i < parallel->pending; ++i) {
        RectangleWork *work = slotAt(parallel, i);
        if (work->onWorker && overlaps(*work, x, y, width, height)) waitForWork(parallel->pool, &work->message);
    }
}

// The slot after the pending ones, made free first if all are pending.
RectangleWork *nextSlot(ParallelDecoder *parallel) {
    if (parallel->pending == parallel->slotCount) waitForOldest(parallel);
    return slotAt(parallel, parallel->pending);
}

void prepareSlot(RectangleWork *work, RectangleDecoder decode, LONG x, LONG y, LONG width, LONG height) {
    work->message.run = decodeOnWorker;
    work->decode = decode;
    work->x = x;
    work->y = y;
    work->width = width;
    work->height = height;
    work->callCount = 0;
    work->callsLost = false;
    work->onWorker = false;
    work->finished = false;
    work->status = kStatusOk;
}

// Decodes on the reader's side from in, what it tells the display recorded
// in the slot.
LONG decodeRecorded(DecodeContext *context, ByteSource *in, RectangleWork *work, RectangleDecoder decode, LONG x,
                    LONG y, LONG width, LONG height) {
    const UpdateSink *sink = context->sink;
    void *target = context->sinkTarget;
    context->sink = &kRecordingSink;
    context->sinkTarget = work;
    work->status = decode(context, in, x, y, width, height);
    context->sink = sink;
    context->sinkTarget = target;
    return work->status;
}

// Decodes on the reader's side from in into the calls of a slot decoded here
// that is still pending (the area it stands for grown to take this one in).
LONG decodeBehind(DecodeContext *context, ByteSource *in, RectangleWork *work, RectangleDecoder decode, LONG x, LONG y,
                  LONG width, LONG height) {
    const LONG right = std::max(work->x + work->width, x + width);
    const LONG bottom = std::max(work->y + work->height, y + height);
    work->x = std::min(work->x, x);
    work->y = std::min(work->y, y);
    work->width = right - work->x;
    work->height = bottom - work->y;
    // Not done while it decodes: a wait for the socket in the middle shows
    // the rectangles done so far, and must not pass this slot on before its
    // last call is in.
    work->finished = false;
    const LONG status = decodeRecorded(context, in, work, decode, x, y, width, height);
    work->finished = true;
    return status;
}

// Decodes on the reader's side from in: straight to the display when nothing
// is pending, else recorded in the next slot behind the pending ones.
LONG decodeHere(ParallelDecoder *parallel, DecodeContext *context, ByteSource *in, RectangleWork *work,
                RectangleDecoder decode, LONG x, LONG y, LONG width, LONG height) {
    waitForOverlapping(parallel, x, y, width, height);
    retireFinished(parallel);
    if (parallel->failure <= 0) return parallel->failure;
    if (parallel->pending == 0) return decode(context, in, x, y, width, height);
    if (work == nullptr) {
        // A run of rectangles decoded here behind a pending one shares one
        // slot: the ring then fills only with worker rectangles, and the
        // reader waits for a worker only when all of them are busy.
        RectangleWork *newest = slotAt(parallel, parallel->pending - 1);
        if (!newest->onWorker && newest->status > 0) return decodeBehind(context, in, newest, decode, x, y, width, height);
        work = nextSlot(parallel);
        prepareSlot(work, decode, x, y, width, height);
    }
    ++parallel->pending;
    const LONG status = decodeRecorded(context, in, work, decode, x, y, width, height);
    work->finished = true;
    return status;
}

// Handing a rectangle to a worker costs the reader a copy of its bytes,
// which for Raw is all that decoding it costs (and for RRE and Hextile a good
// part of it), a wake-up of tens of microseconds, and the first one starts
// the workers: worth it only where decoding costs clearly more. Measured on
// recorded desktops, RRE and Hextile rectangles of a quarter megapixel and
// JPEG ones of a few thousand pixels gained nothing. Tight is taken only for
// JPEG, which costs the most per pixel: a server that cuts a busy picture
// into JPEG rectangles of just under 64K pixels (as Xvnc does) has them
// decoded on the workers, in a third of a millisecond each, about twice as
// fast as one after another here; below half that size the gain was lost in
// the noise.
constexpr uint64_t kSmallestJpegForWorker = 32 * 1024;  // pixels
constexpr uint64_t kSmallestFillsForWorker = 512 * 512;
constexpr uint64_t kSmallestRawForWorker = 1024 * 1024;

bool worthAWorker(LONG encoding, LONG width, LONG height) {
    const uint64_t area = uint64_t(ULONG(width)) * ULONG(height);
    switch (encoding) {
    case kEncodingRaw: return area >= kSmallestRawForWorker;
    case kEncodingRre:
    case kEncodingCoRre:
    case kEncodingHextile: return area >= kSmallestFillsForWorker;
    case kEncodingTight: return area >= kSmallestJpegForWorker;
    default: return false;
    }
}


}  // namespace

ULONG decodeWorkersFor(ULONG processors) { return processors <= 1 ? 0 : std::min(processors, kMostWorkers); }

bool startParallelDecoding(DecodeContext *context) {
    context->parallel = nullptr;
    const ULONG workers = std::min(context->decodeWorkers, kMostWorkers);
    if (workers < 2) return true;
    auto *parallel = static_cast<ParallelDecoder *>(allocClear(sizeof(ParallelDecoder)));
    if (parallel == nullptr) return false;
    parallel->workers = workers;
    parallel->slotCount = workers * kSlotsPerWorker;
    parallel->failure = kStatusOk;
    context->parallel = parallel;
    return true;
}

void endParallelDecoding(DecodeContext *context) {
    ParallelDecoder *parallel = context->parallel;
    if (parallel == nullptr) return;
    deleteWorkerPool(parallel->pool);
    for (RectangleWork &work : parallel->slots) freeSlot(&work);
    for (DecodeContext *record : parallel->records) freeWorkerRecord(record);
    freeMemory(parallel);
    context->parallel = nullptr;
}

void beginParallelUpdate(ParallelDecoder *parallel, DecodeContext *context) {
    parallel->sink = context->sink;
    parallel->sinkTarget = context->sinkTarget;
    parallel->failure = kStatusOk;
}

LONG decodeRectangle(ParallelDecoder *parallel, DecodeContext *context, ByteSource *in, LONG encoding,
                     RectangleDecoder decode, LONG x, LONG y, LONG width, LONG height) {
    retireFinished(parallel);
    if (parallel->failure <= 0) return parallel->failure;
    if (encoding == kEncodingCopyRect) {
        // It reads the framebuffer elsewhere, and hides the cursor on the
        // display: everything before it is done and shown first.
        const LONG status = finishPendingRectangles(parallel, context);
        return status > 0 ? decode(context, in, x, y, width, height) : status;
    }
    if (!worthAWorker(encoding, width, height))
        return decodeHere(parallel, context, in, nullptr, decode, x, y, width, height);
    RectangleWork *work = nextSlot(parallel);
    prepareSlot(work, decode, x, y, width, height);
    TakeResult taken = kNotTaken;
    LONG status = takeRectangle(context, in, encoding, work, &taken);
    if (status <= 0) return status;
    switch (taken) {
    case kNotTaken: return decodeHere(parallel, context, in, work, decode, x, y, width, height);
    case kTakenWhole:
        if (parallel->pool == nullptr && !parallel->poolFailed) {
            parallel->pool = createWorkerPool(parallel->workers);
            parallel->poolFailed = parallel->pool == nullptr;
        }
        if (parallel->pool != nullptr) {
            work->records = parallel->records;
            work->framebuffer = context->framebuffer;
            work->jpeg = encoding == kEncodingTight;
            waitForOverlapping(parallel, x, y, width, height);
            work->onWorker = true;
            ++parallel->pending;
            putWork(parallel->pool, &work->message);
            return kStatusOk;
        }
        break;  // no worker: decoded here all the same
    default: break;
    }
    // In memory, but decoded here: with the connection's streams, or up to
    // the fault found while taking it.
    MemorySource memory;
    openMemorySource(&memory, work->bytes, work->length);
    return decodeHere(parallel, context, &memory.source, work, decode, x, y, width, height);
}

LONG finishPendingRectangles(ParallelDecoder *parallel, DecodeContext *) {
    while (parallel->pending > 0) waitForOldest(parallel);
    return parallel->failure;
}

void catchUpParallelUpdate(ParallelDecoder *parallel) {
    retireFinished(parallel);
    if (parallel->sink != nullptr) parallel->sink->catchUp(parallel->sinkTarget);
}
