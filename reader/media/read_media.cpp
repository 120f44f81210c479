// The plugin that decodes videos, with FFmpeg (see reader/media_plugin.h).
#include "reader/media/live_decoder.h"
#include "reader/media/video_decoder.h"
#include "reader/media_plugin.h"

// Returns true when the path was taken as a video, including one that failed with an error in
// result, and false only for the decoder's NotVideo outcome.
extern "C" __attribute__((visibility("default"))) bool ostrivan_read_media(const char* path, bool everyFormat,
                                                                           const reader::PictureSink* sink,
                                                                           reader::SourceResult* result) {
    // Ties the signature to ReadMediaFunction, so any mismatch fails the build here.
    static_assert(std::is_same_v<decltype(ostrivan_read_media), reader::ReadMediaFunction>);
    try {
        return reader::media::DecodeVideo(path, everyFormat, *sink, *result) == reader::media::VideoOutcome::Decoded;
    } catch (const std::exception& e) {
        result->error = std::string("cannot be decoded: ") + e.what();
        return true;
    }
}

extern "C" __attribute__((visibility("default"))) void ostrivan_read_live(const reader::LiveRequest* request,
                                                                          const reader::LiveCalls* calls,
                                                                          reader::LiveCounters* counters,
                                                                          reader::LiveResult* result) {
    static_assert(std::is_same_v<decltype(ostrivan_read_live), reader::ReadLiveFunction>);
    try {
        // DecodeLive reports its own failures in result->error; only exceptions reach the catch
        // below.
        reader::media::DecodeLive(*request, *calls, *counters, *result);
    } catch (const std::exception& e) {
        result->error = std::string("cannot be read: ") + e.what();
    }
}
