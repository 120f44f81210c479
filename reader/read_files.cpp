/*
 * Opens each file in turn through ReadPictures and hands every decoded picture to a
 * ReadingPipeline, which reads several at once. After each file's pictures it queues that file's
 * completion call, so `fileDone` runs only once all of the file's readings have gone to `picture`.
 */
#include "reader/read_files.h"

#include "reader/picture_source.h"

namespace reader {

FilesRead ReadFiles(const std::vector<std::string>& files, int lanes, const Options& options,
                    const std::function<void(const std::string& file, const PictureReading& reading)>& picture,
                    const std::function<void(const std::string& file, const std::string& error)>& fileDone) {
    ReadingPipeline pipeline(lanes, options, [&](const PictureReading& reading) {
        picture(files[static_cast<std::size_t>(reading.source)], reading);
    });
    for (std::size_t source = 0; source < files.size(); ++source) {
        const std::string& file = files[source];
        const SourceResult result = ReadPictures(file, [&](int index, bool video, const cv::Mat& decoded) {
            pipeline.Read(static_cast<int>(source), index, video, decoded);
            return true;
        });
        // The error is copied into the action because `result` is gone by the time the pipeline
        // reaches it; `file` refers into `files`, which outlives the call.
        pipeline.Then([&fileDone, &file, error = result.error] { fileDone(file, error); });
    }
    pipeline.Finish();
    return {pipeline.tracked(), pipeline.searched()};
}

}  // namespace reader
