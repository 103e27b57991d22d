// The sound server through its own client library: Qt Multimedia lists no
// monitor of a sink, and that is where an SDR program's audio arrives.

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

#include "modem/LiveSources.h"

namespace orbilog::modem {
namespace {

// Capture always asks for 48000 Hz signed 16-bit little-endian; the server converts a source's
// other rate.
constexpr int Rate = 48000;
constexpr int MostChannels = 8;
// Bytes come in pieces of about this much sound: a stop waits no longer.
constexpr double FragmentSeconds = 0.05;

// Wakes every thread waiting in pa_threaded_mainloop_wait on this loop; the callbacks call it from
// the loop's thread so that each wait below re-reads its state.
void Wake(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

// A connection to the server, on a thread of the client library's own.
// Every call on context or its streams is made with the loop locked.
class Connection {
public:
    // The loop's thread is stopped first so that no callback runs while the context is
    // disconnected and released; pointers never set are skipped.
    ~Connection() {
        if (loop_) pa_threaded_mainloop_stop(loop_);
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_threaded_mainloop_free(loop_);
    }

    // False with the reason when no server answers; the loop is left locked
    // when true.
    bool Connect(std::string& reason) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
            reason = "the sound server's client cannot start";
            return false;
        }
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orbilog");
        if (!context_) {
            pa_threaded_mainloop_unlock(loop_);
            reason = "the sound server's client cannot start";
            return false;
        }
        pa_context_set_state_callback(context_, [](pa_context*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); },
                                      loop_);
        // With NOAUTOSPAWN, connecting fails when no server runs instead of starting one.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            reason = Failure();
            pa_threaded_mainloop_unlock(loop_);
            return false;
        }
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return true;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                reason = Failure();
                pa_threaded_mainloop_unlock(loop_);
                return false;
            }
            pa_threaded_mainloop_wait(loop_);
        }
    }

    std::string Failure() const {
        return std::string("no sound server answers: ") + pa_strerror(pa_context_errno(context_));
    }

    pa_threaded_mainloop* Loop() const { return loop_; }
    pa_context* Context() const { return context_; }

private:
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

// A capture stream on its own connection. Open must succeed before Read or Stop; Read hands out
// the fragment it peeked piece by piece and drops it only once every byte is copied.
class ServerCapture final : public LiveSource {
public:
    // The stream is released under the lock here; the connection, a member, is torn down after
    // this body, so the stream never outlives its context.
    ~ServerCapture() override {
        if (stream_) {
            pa_threaded_mainloop_lock(server_.Loop());
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            pa_threaded_mainloop_unlock(server_.Loop());
        }
    }

    // Leaves the loop unlocked on every return; after a failure the destructor releases whatever
    // was made.
    bool Open(const std::string& name, int channels, std::string& reason) {
        format_.Rate = Rate;
        format_.Channels = std::clamp(channels, 1, MostChannels);
        format_.Encoding = SampleEncoding::S16;
        if (!server_.Connect(reason)) return false;
        pa_threaded_mainloop* loop = server_.Loop();
        const pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, static_cast<std::uint8_t>(format_.Channels)};
        stream_ = pa_stream_new(server_.Context(), "Orbilog", &spec, nullptr);
        if (!stream_) {
            reason = pa_strerror(pa_context_errno(server_.Context()));
            pa_threaded_mainloop_unlock(loop);
            return false;
        }
        const auto wake = [](pa_stream*, void* l) { Wake(static_cast<pa_threaded_mainloop*>(l)); };
        pa_stream_set_state_callback(stream_, wake, loop);
        pa_stream_set_read_callback(stream_, [](pa_stream*, std::size_t, void* l) { Wake(static_cast<pa_threaded_mainloop*>(l)); },
                                    loop);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        // About 50 ms per fragment: with 2 channels, 2400 frames of 4 bytes, 9600 bytes; maxlength
        // -1 keeps the server's default.
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(FragmentSeconds * 1e6), &spec));
        // An empty name passes null, recording from the server's default source; ADJUST_LATENCY
        // asks the server to set its latency from fragsize.
        if (pa_stream_connect_record(stream_, name.empty() ? nullptr : name.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            reason = pa_strerror(pa_context_errno(server_.Context()));
            pa_threaded_mainloop_unlock(loop);
            return false;
        }
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY) break;
            if (!PA_STREAM_IS_GOOD(state)) {
                reason = pa_strerror(pa_context_errno(server_.Context()));
                pa_threaded_mainloop_unlock(loop);
                return false;
            }
            pa_threaded_mainloop_wait(loop);
        }
        pa_threaded_mainloop_unlock(loop);
        return true;
    }

    const LiveFormat& Format() const override { return format_; }

    // Sets the flag under the lock and wakes the loop, so a Read blocked in its wait returns 0.
    void Stop() override {
        pa_threaded_mainloop_lock(server_.Loop());
        stopped_ = true;
        Wake(server_.Loop());
        pa_threaded_mainloop_unlock(server_.Loop());
    }

    // Blocks until bytes arrive, the capture is stopped, or the server or stream fails; returns
    // the bytes copied (at most count), 0 once stopped, or -1 with reason. Example: a 9600-byte
    // fragment read with count 4096 yields 4096, 4096, then 1408, and only then is dropped.
    std::int64_t Read(char* buffer, std::size_t count, std::string& reason) override {
        pa_threaded_mainloop* loop = server_.Loop();
        pa_threaded_mainloop_lock(loop);
        std::int64_t result = 0;
        for (;;) {
            // Checked first, so after Stop each Read returns 0 even with sound waiting.
            if (stopped_) break;
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(server_.Context()))) {
                reason = std::string("the sound server went away: ") + pa_strerror(pa_context_errno(server_.Context()));
                result = -1;
                break;
            }
            // The server stays, the source does not: unplugged, or removed.
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
                reason = "the source went away (unplugged or removed)";
                result = -1;
                break;
            }
            if (!peeked_) {
                const void* data = nullptr;
                std::size_t length = 0;
                // No readable bytes, or an empty peek, means nothing has arrived yet: wait for the
                // read callback.
                if (pa_stream_readable_size(stream_) > 0 && pa_stream_peek(stream_, &data, &length) == 0 &&
                    length > 0) {
                    peeked_ = true;
                    data_ = static_cast<const char*>(data);  // null: a hole, lost sound, taken as silence
                    length_ = length;
                    at_ = 0;
                } else {
                    pa_threaded_mainloop_wait(loop);
                    continue;
                }
            }
            const std::size_t n = std::min(count, length_ - at_);
            if (data_) std::memcpy(buffer, data_ + at_, n);
            else std::memset(buffer, 0, n);
            at_ += n;
            // Dropped only when used up; until then peeked_ keeps later calls on the same
            // fragment.
            if (at_ == length_) {
                pa_stream_drop(stream_);
                peeked_ = false;
            }
            result = static_cast<std::int64_t>(n);
            break;
        }
        pa_threaded_mainloop_unlock(loop);
        return result;
    }

private:
    Connection server_;
    pa_stream* stream_ = nullptr;
    LiveFormat format_;
    bool stopped_ = false;
    bool peeked_ = false;
    const char* data_ = nullptr;
    std::size_t length_ = 0, at_ = 0;
};

}  // namespace

// Connects, asks for the source list and the server's default source at once, and waits under the
// loop's lock until both replies are in or the context fails; list is cleared first and filled by
// the callbacks.
bool ListSoundServerSources(SoundServerList& list, std::string& reason) {
    Connection server;
    if (!server.Connect(reason)) return false;
    struct Asked {
        SoundServerList* List;
        pa_threaded_mainloop* Loop;
        // Two replies are awaited; each callback lowers Pending once, the source list only at its
        // end.
        int Pending = 2;
    } asked{&list, server.Loop()};
    list = {};
    pa_operation* sources = pa_context_get_source_info_list(
        server.Context(),
        [](pa_context*, const pa_source_info* info, int end, void* self) {
            auto* a = static_cast<Asked*>(self);
            if (end) {
                --a->Pending;
                Wake(a->Loop);
                return;
            }
            if (!info) return;
            // Null names and descriptions become empty strings; a source with a valid
            // monitor_of_sink index is a sink's monitor.
            a->List->Sources.push_back({info->name ? info->name : "", info->description ? info->description : "",
                                        info->monitor_of_sink != PA_INVALID_INDEX, info->sample_spec.channels});
        },
        &asked);
    pa_operation* server_info = pa_context_get_server_info(
        server.Context(),
        [](pa_context*, const pa_server_info* info, void* self) {
            auto* a = static_cast<Asked*>(self);
            if (info && info->default_source_name) a->List->Default = info->default_source_name;
            --a->Pending;
            Wake(a->Loop);
        },
        &asked);
    bool ok = sources && server_info;
    // A context that fails while waiting ends the wait with false, so a server gone mid-request
    // cannot hang this call.
    while (ok && asked.Pending > 0) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(server.Context()))) {
            ok = false;
            break;
        }
        pa_threaded_mainloop_wait(server.Loop());
    }
    if (!ok) reason = server.Failure();
    // On failure the outstanding requests are cancelled so that their callbacks never touch asked,
    // a local, after return; each request is then unreferenced.
    for (pa_operation* o : {sources, server_info}) {
        if (!o) continue;
        if (!ok) pa_operation_cancel(o);
        pa_operation_unref(o);
    }
    pa_threaded_mainloop_unlock(server.Loop());
    return ok;
}

// Null with reason when opening fails; the half-made capture is destroyed, releasing its stream
// and connection.
std::unique_ptr<LiveSource> OpenSoundServerSource(const std::string& name, int channels, std::string& reason) {
    auto capture = std::make_unique<ServerCapture>();
    if (!capture->Open(name, channels, reason)) return nullptr;
    return capture;
}

}  // namespace orbilog::modem
