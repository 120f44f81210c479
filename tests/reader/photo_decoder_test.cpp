// The reader's own PNG and JPEG decoders against OpenCV's image codecs, the general decoders they
// stand in for on the photo path: the same pixels, hence the same readings, on seeded random
// pictures of odd and tiny sizes in every PNG colour type, bit depth and interlacing, JPEG in
// colour and grey, baseline and progressive, at several qualities, every EXIF orientation in both
// byte orders, and on the generated scenes; photo formats the decoders leave alone go through the
// picture plugin to the general decoders, and damaged data inside a complete JPEG gives no line of
// libjpeg's own.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>

#include "reader/photo_decoders.h"
#include "reader/picture_source.h"
#include "tests/reader/scene_maker.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

class PhotoDecoders : public test_support::TempFolderTest {
protected:
    // Expects the reader's decoder to give exactly what cv::imread gives for the file.
    void ExpectSameAsOracle(const std::string& name, bool png) const {
        SCOPED_TRACE(name);
        const cv::Mat oracle = cv::imread(Path(name), cv::IMREAD_COLOR);
        ASSERT_FALSE(oracle.empty());
        cv::Mat decoded;
        const reader::DecodeResult result = png ? reader::DecodePng(Path(name), decoded) : reader::DecodeJpeg(Path(name), decoded);
        ASSERT_EQ(result, reader::DecodeResult::Decoded);
        ASSERT_EQ(decoded.type(), CV_8UC3);
        ASSERT_EQ(decoded.size(), oracle.size());
        EXPECT_EQ(cv::norm(decoded, oracle, cv::NORM_INF), 0.0);
    }
};

cv::Mat RandomPicture(std::mt19937& random, cv::Size size, int type) {
    cv::Mat picture(size, type);
    cv::randu(picture, 0, 256);
    // Smooth areas as well as noise, as photos have both.
    cv::rectangle(picture, cv::Rect(0, 0, size.width / 2 + 1, size.height / 2 + 1),
                  cv::Scalar::all(static_cast<double>(random() % 256)), cv::FILLED);
    return picture;
}

// A PNG in any colour type, depth and interlacing, written with libpng itself (OpenCV's writer
// makes only some of them); rows of random samples, a palette and transparency where the type
// has them.
std::vector<uchar> RandomPng(std::mt19937& random, int width, int height, int colorType, int depth, bool interlaced) {
    std::vector<uchar> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<uchar>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(std::size_t{1} << depth);
        for (png_color& c : palette) {
            c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()), static_cast<png_byte>(random())};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_byte alpha[2] = {0, 128};
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    if (colorType == PNG_COLOR_TYPE_RGB) {
        png_color_16 transparent{0, 10, 20, 30, 0};
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        for (png_byte& b : row) {
            b = static_cast<png_byte>(random());
        }
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// An APP1 block with an EXIF orientation, put right after the JPEG's start marker.
std::vector<uchar> WithOrientation(const std::vector<uchar>& jpeg, int orientation, bool bigEndian) {
    std::vector<uchar> tiff;
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            tiff.push_back(static_cast<uchar>(value >> shift));
        }
    };
    tiff = {bigEndian ? uchar('M') : uchar('I'), bigEndian ? uchar('M') : uchar('I')};
    put(42, 2);
    put(8, 4);  // the first directory follows the header
    put(1, 2);  // one entry: the orientation, a SHORT, count 1
    put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(orientation), 2), put(0, 2);
    put(0, 4);  // no next directory
    const int length = static_cast<int>(2 + 6 + tiff.size());
    std::vector<uchar> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, static_cast<uchar>(length >> 8), static_cast<uchar>(length), 'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

const cv::Size kSizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 3}, {15, 17}, {33, 8}, {64, 48}, {101, 59}};

TEST_F(PhotoDecoders, PngGivesTheGeneralDecodersPixels) {
    std::mt19937 random(20);
    const struct {
        int colorType;
        std::vector<int> depths;
    } types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},     {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
    };
    int made = 0;
    for (const auto& type : types) {
        for (const int depth : type.depths) {
            for (const bool interlaced : {false, true}) {
                const cv::Size size = kSizes[random() % std::size(kSizes)];
                const std::string name = "p" + std::to_string(made++) + ".png";
                Write(name, RandomPng(random, size.width, size.height, type.colorType, depth, interlaced));
                ExpectSameAsOracle(name, true);
            }
        }
    }
}

TEST_F(PhotoDecoders, JpegGivesTheGeneralDecodersPixels) {
    std::mt19937 random(21);
    int made = 0;
    for (const cv::Size size : kSizes) {
        for (const int type : {CV_8UC3, CV_8UC1}) {
            const int quality = 30 + static_cast<int>(random() % 70);
            const bool progressive = random() % 2 == 0;
            std::vector<uchar> bytes;
            ASSERT_TRUE(cv::imencode(".jpg", RandomPicture(random, size, type), bytes,
                                     {cv::IMWRITE_JPEG_QUALITY, quality, cv::IMWRITE_JPEG_PROGRESSIVE, progressive}));
            const std::string name = "j" + std::to_string(made++) + ".jpg";
            Write(name, bytes);
            ExpectSameAsOracle(name, false);
        }
    }
    // Every orientation, little- and big-endian, on a picture that is neither square nor symmetric.
    std::vector<uchar> plain;
    ASSERT_TRUE(cv::imencode(".jpg", RandomPicture(random, {23, 14}, CV_8UC3), plain));
    for (int orientation = 0; orientation <= 9; ++orientation) {
        for (const bool bigEndian : {false, true}) {
            const std::string name = "o" + std::to_string(orientation) + (bigEndian ? "m" : "i") + ".jpg";
            Write(name, WithOrientation(plain, orientation, bigEndian));
            ExpectSameAsOracle(name, false);
        }
    }
}

TEST_F(PhotoDecoders, GeneratedScenesDecodeAsTheGeneralDecodersDo) {
    scene::Display display;
    display.content = cv::Mat(768, 1024, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::putText(display.content, "00123 00:00:02.050", {60, 400}, cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(255, 255, 255), 3);
    for (const auto& [seed, size] : {std::pair{1u, cv::Size(1920, 1080)}, {2u, cv::Size(1281, 721)}}) {
        scene::Camera camera;
        camera.seed = seed;
        camera.size = size;
        const cv::Mat picture = scene::MakeScene({display}, camera);
        std::vector<uchar> bytes;
        ASSERT_TRUE(cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, 85}));
        Write("scene.jpg", bytes);
        ExpectSameAsOracle("scene.jpg", false);
        ASSERT_TRUE(cv::imencode(".png", picture, bytes));
        Write("scene.png", bytes);
        ExpectSameAsOracle("scene.png", true);
    }
}

TEST_F(PhotoDecoders, OtherFormatsGoThroughTheGeneralDecoders) {
    std::mt19937 random(22);
    const cv::Mat picture = RandomPicture(random, {31, 9}, CV_8UC3);
    for (const std::string name : {"photo.bmp", "photo.tif", "photo.ppm"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cv::imwrite(Path(name), picture));
        int pictures = 0;
        const reader::SourceResult result = reader::ReadPictures(Path(name), [&](int, bool video, const cv::Mat& decoded) {
            EXPECT_FALSE(video);
            EXPECT_EQ(cv::norm(decoded, picture, cv::NORM_INF), 0.0);
            ++pictures;
            return true;
        });
        EXPECT_TRUE(result.error.empty()) << result.error;
        EXPECT_EQ(pictures, 1);
    }
}

// Damaged data inside a complete JPEG: the picture still comes back as the general decoder gives
// it, and the program prints no line of libjpeg's own.
// A header claiming a picture far over the reader's pixel limit (60000 x 60000, 10 GB as BGR) is
// refused by the decoders themselves, before anything is allocated for it: the file check ahead
// of them reads only the first 256 KB, so a JPEG whose frame header comes after large APP blocks
// reaches the decoder unchecked.
TEST_F(PhotoDecoders, HeaderOverThePixelLimitIsRefusedBeforeAllocating) {
    std::mt19937 random(31);
    std::vector<uchar> png = RandomPng(random, 4, 3, PNG_COLOR_TYPE_RGB, 8, false);
    const auto putBigEndian32 = [](uchar* at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            at[i] = static_cast<uchar>(value >> (24 - 8 * i));
        }
    };
    putBigEndian32(&png[16], 60000);
    putBigEndian32(&png[20], 60000);
    putBigEndian32(&png[29], static_cast<std::uint32_t>(crc32(0, &png[12], 17)));  // IHDR's CRC
    Write("huge.png", png);

    std::vector<uchar> small;
    ASSERT_TRUE(cv::imencode(".jpg", RandomPicture(random, {16, 8}, CV_8UC3), small));
    std::vector<uchar> jpeg(small.begin(), small.begin() + 2);
    for (int block = 0; block < 5; ++block) {
        jpeg.insert(jpeg.end(), {0xFF, 0xE2, 0xFF, 0xFF});
        jpeg.insert(jpeg.end(), 0xFFFF - 2, uchar{0});
    }
    jpeg.insert(jpeg.end(), small.begin() + 2, small.end());
    const uchar frameMarker[] = {0xFF, 0xC0};  // OpenCV writes baseline JPEG
    const std::size_t frame = static_cast<std::size_t>(
        std::search(jpeg.begin() + 2, jpeg.end(), std::begin(frameMarker), std::end(frameMarker)) - jpeg.begin());
    ASSERT_LT(frame, jpeg.size());
    ASSERT_GT(frame, std::size_t{256 * 1024});
    for (const std::size_t at : {frame + 5, frame + 7}) {
        jpeg[at] = 60000 >> 8;
        jpeg[at + 1] = 60000 & 0xFF;
    }
    Write("huge.jpg", jpeg);

    cv::Mat picture;
    EXPECT_EQ(reader::DecodePng(Path("huge.png"), picture), reader::DecodeResult::Failed);
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(reader::DecodeJpeg(Path("huge.jpg"), picture), reader::DecodeResult::Failed);
    EXPECT_TRUE(picture.empty());
    bool given = false;
    const reader::SourceResult read = reader::ReadPictures(Path("huge.jpg"), [&given](int, bool, const cv::Mat&) {
        given = true;
        return true;
    });
    EXPECT_NE(read.error, "");
    EXPECT_FALSE(given);
}

// A progressive JPEG whose first scan is repeated: each repeat costs a few bytes and a pass over
// the whole picture, so a file of many is refused, while a few dozen still decode.
TEST_F(PhotoDecoders, JpegWithTooManyScansIsRefused) {
    std::mt19937 random(37);
    std::vector<uchar> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", RandomPicture(random, {24, 16}, CV_8UC3), jpeg, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    // The markers up to the first scan, then the scan (its header and its data, up to the next marker).
    std::size_t scan = 2;
    while (!(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) {
        scan += 2 + (std::size_t{jpeg[scan + 2]} << 8 | jpeg[scan + 3]);
        ASSERT_LT(scan + 4, jpeg.size());
    }
    std::size_t scanEnd = scan + 2;
    while (!(jpeg[scanEnd] == 0xFF && jpeg[scanEnd + 1] != 0x00 && (jpeg[scanEnd + 1] & 0xF8) != 0xD0)) {
        ++scanEnd;
    }
    for (const auto& [repeats, expected] : {std::pair{50, reader::DecodeResult::Decoded}, std::pair{600, reader::DecodeResult::Failed}}) {
        SCOPED_TRACE(repeats);
        std::vector<uchar> bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan));
        for (int i = 0; i < repeats; ++i) {
            bytes.insert(bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan),
                         jpeg.begin() + static_cast<std::ptrdiff_t>(scanEnd));
        }
        bytes.insert(bytes.end(), {0xFF, 0xD9});
        Write("scans.jpg", bytes);
        cv::Mat picture;
        EXPECT_EQ(reader::DecodeJpeg(Path("scans.jpg"), picture), expected);
        EXPECT_EQ(picture.empty(), expected == reader::DecodeResult::Failed);
    }
}

TEST_F(PhotoDecoders, DamagedJpegDataGivesNoDecoderLines) {
    std::mt19937 random(23);
    std::vector<uchar> bytes;
    ASSERT_TRUE(cv::imencode(".jpg", RandomPicture(random, {64, 48}, CV_8UC3), bytes));
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 40; ++i) {
        bytes[i] = bytes[i] == 0xFF ? 0x00 : static_cast<uchar>(bytes[i] ^ 0x5A);
    }
    Write("damaged.jpg", bytes);
    ExpectSameAsOracle("damaged.jpg", false);
    ostrivan_test::RunOptions options;
    options.program = OSTRIVAN_READ_BINARY;
    options.arguments = {Path("damaged.jpg")};
    const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find("damaged.jpg: "), std::string::npos) << run.standardOutput;
}

// What a photo's reading loads, as the dynamic loader reports it: never the video and image-codec
// modules, FFmpeg, SDL or the reader's own video plugin (their loading took most of a photo's
// time); a video loads the plugin.
TEST_F(PhotoDecoders, APhotoLoadsNoVideoLibraries) {
    std::mt19937 random(24);
    std::vector<uchar> bytes;
    ASSERT_TRUE(cv::imencode(".jpg", RandomPicture(random, {64, 48}, CV_8UC3), bytes));
    Write("photo.jpg", bytes);
    auto loaded = [&](const std::string& file) { return ostrivan_test::LoaderReport(OSTRIVAN_READ_BINARY, Path(file)); };
    const std::string photo = loaded("photo.jpg");
    ASSERT_NE(photo.find("file=libopencv_core"), std::string::npos) << "no loader report";
    for (const char* library : {"libopencv_videoio", "libopencv_imgcodecs", "libavformat", "libavcodec", "libSDL2",
                                "ostrivan-read-media"}) {
        EXPECT_EQ(photo.find(std::string("file=") + library), std::string::npos) << library;
    }
    cv::VideoWriter writer(Path("clip.avi"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0, cv::Size(64, 48));
    ASSERT_TRUE(writer.isOpened());
    writer.write(RandomPicture(random, {64, 48}, CV_8UC3));
    writer.release();
    EXPECT_NE(loaded("clip.avi").find("ostrivan-read-media.so"), std::string::npos);
}

}  // namespace
