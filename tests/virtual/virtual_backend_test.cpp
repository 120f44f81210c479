// The virtual backend through its record, configured by environment variables as a run is.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/core/backend.h"
#include "platform/user32.h"
#include "platform/virtual/virtual_backend.h"
#include "platform/virtual/virtual_observe.h"
#include "tests/support/png_reader.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using ostrivan_test::Picture;
using ostrivan_test::ReadPng;
using ostrivan_test::Rgb;

// Every variable the backend reads. SetUp, TearDown and each bad-settings case unset all of them,
// so neither the outer environment nor an earlier test affects Init.
const char* const kVariables[] = {"OSTRIVAN_VIRTUAL_MODES", "OSTRIVAN_VIRTUAL_DESKTOP", "OSTRIVAN_VIRTUAL_CLOCK",
                                  "OSTRIVAN_VIRTUAL_FRAMES", "OSTRIVAN_SCRIPT",          "OSTRIVAN_CAPTURE",
                                  "OSTRIVAN_CAPTURE_FRAMES", "OSTRIVAN_VIRTUAL_FAIL"};

// A 4 x 3 picture, asymmetric and in distinct colours, stored with a pitch of 6 pixels.
constexpr int kWidth = 4, kHeight = 3, kPitch = 6;
// One box covering the whole picture, passed as the region to present.
const std::vector<platform::PixelBox> kWhole{platform::PixelBox{0, 0, kWidth, kHeight}};
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kGrey = 0x8410, kWhite = 0xFFFF;
// Each row carries two extra pixels of value 1 past the four visible ones. They lie outside the
// 4-pixel width, and the captured picture has only 4 columns, so they never show.
constexpr std::uint16_t kPicture[kHeight * kPitch] = {
    kRed,  kGreen, kBlue,  kWhite, 1, 1,  //
    kGrey, 0,      0,      0,      1, 1,  //
    kGrey, kGrey,  0,      kRed,   1, 1,
};
// Views the array with its real pitch of 6, which differs from the width of 4.
constexpr platform::PixelView kView{kPicture, kWidth, kHeight, kPitch};

class VirtualBackendTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        // mkdtemp writes into the string's buffer, so the pattern is built as a std::string first
        // and its filled-in name then kept as the directory path.
        std::string pattern = fs::temp_directory_path() / "ostrivan-virtual-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        // Shutdown runs before the variables are cleared and the directory removed, so the next
        // test's Init starts from its own settings.
        backend().Shutdown();
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        fs::remove_all(directory_);
    }

    // Every call goes through VirtualBackend(), and state set by Init persists across these calls
    // until Shutdown.
    const Backend& backend() const { return VirtualBackend(); }

    // Variables are set with overwrite, on top of whatever is already set, so a caller wanting a
    // clean slate must unset first. A null error pointer sends the message to a local string.
    bool Init(const std::map<std::string, std::string>& variables, std::string* error = nullptr) {
        for (const auto& [name, value] : variables) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::string ignored;
        return backend().Init(error != nullptr ? error : &ignored);
    }

    // Writes the script into the test's directory and returns its path for OSTRIVAN_SCRIPT. A
    // second call replaces the same file.
    std::string WriteScript(const std::string& text) {
        const std::string path = directory_ / "script.txt";
        std::ofstream(path) << text;
        return path;
    }

    // The capture directory does not exist until Init is given it, so the backend creates it.
    std::string Capture() const { return directory_ / "capture"; }

    // Sorted file names, so comparisons do not depend on directory order.
    std::vector<std::string> CapturedFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Capture())) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Returns the whole file as bytes. A file that cannot be opened gives an empty string.
    static std::string Bytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path directory_;
};

TEST_F(VirtualBackendTest, BadSettingsFailInitWithOneLine) {
    // A regular file, so pointing OSTRIVAN_CAPTURE at it, or at a path beneath it, fails.
    std::ofstream(directory_ / "file") << "x";
    struct Case {
        std::map<std::string, std::string> variables;
        std::string expected;
    };
    // Script errors reach Init with their line number, and a missing script gives the system's
    // error text. A capture path is rejected when it is a file or cannot be created.
    const Case cases[] = {
        {{{"OSTRIVAN_VIRTUAL_MODES", "800x"}}, "OSTRIVAN_VIRTUAL_MODES: '800x' is not WxH or WxH@HZ"},
        {{{"OSTRIVAN_SCRIPT", WriteScript("dialog key Return\nat x key a\n")}},
         "OSTRIVAN_SCRIPT line 2: 'x' is not a valid frame number (a whole number from 0 to 86400000)"},
        {{{"OSTRIVAN_SCRIPT", (directory_ / "missing").string()}},
         "OSTRIVAN_SCRIPT: cannot read '" + (directory_ / "missing").string() + "': No such file or directory"},
        {{{"OSTRIVAN_CAPTURE", (directory_ / "file").string()}},
         "OSTRIVAN_CAPTURE: '" + (directory_ / "file").string() + "' is not a directory"},
        {{{"OSTRIVAN_CAPTURE", (directory_ / "file" / "sub").string()}},
         "OSTRIVAN_CAPTURE: cannot create directory '" + (directory_ / "file" / "sub").string() + "': Not a directory"},
    };
    for (const Case& c : cases) {
        // Init only sets variables, so leftovers from the previous case are cleared first.
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        std::string error;
        EXPECT_FALSE(Init(c.variables, &error));
        EXPECT_EQ(error, c.expected);
    }
}

TEST_F(VirtualBackendTest, ReportsModesAndDesktopAsGiven) {
    // The second mode has no @HZ and is reported at 60 Hz, while the desktop comes back exactly as
    // set.
    ASSERT_TRUE(Init({{"OSTRIVAN_VIRTUAL_MODES", "1280x720@50,640x480"}, {"OSTRIVAN_VIRTUAL_DESKTOP", "1280x720@50"}}));
    EXPECT_TRUE(backend().HasDisplay());
    const std::vector<DisplayMode> modes = backend().ListModes();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 1280u);
    EXPECT_EQ(modes[0].refreshHz, 50u);
    EXPECT_EQ(modes[1].height, 480u);
    EXPECT_EQ(modes[1].refreshHz, 60u);
    DisplayMode desktop{};
    ASSERT_TRUE(backend().GetDesktopMode(&desktop));
    EXPECT_EQ(desktop.width, 1280u);
    EXPECT_EQ(desktop.refreshHz, 50u);
}

TEST_F(VirtualBackendTest, CapturesSelectedFramesByBitReplication) {
    // Frames are counted from 0, so of the six presents only frames 1, 3 and 4 are selected.
    ASSERT_TRUE(Init({{"OSTRIVAN_CAPTURE", Capture()}, {"OSTRIVAN_CAPTURE_FRAMES", "1,3-4"}}));
    std::string error;
    ASSERT_TRUE(backend().OpenOutput({kWidth, kHeight, 60}, &error)) << error;
    for (int frame = 0; frame < 6; ++frame) {
        // Frame 4 presents nothing (a lost or failed frame): it counts but writes no file.
        EXPECT_TRUE(backend().PresentOutput(frame == 4 ? PixelView{} : kView, kWhole));
    }
    // File names carry the frame number padded to six digits.
    EXPECT_EQ(CapturedFiles(), (std::vector<std::string>{"frame-000001.png", "frame-000003.png"}));

    Picture picture;
    ASSERT_TRUE(ReadPng(Capture() + "/frame-000003.png", &picture));
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    // Each 5- or 6-bit channel is widened by repeating its top bits. kGrey, 0x8410, holds red 16,
    // green 32 and blue 16. Red becomes 16<<3 | 16>>2 = 132, green becomes 32<<2 | 32>>4 = 130,
    // and blue becomes 132. A full channel becomes 255 and 0 stays 0.
    const Rgb expected[kHeight][kWidth] = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
        {{132, 130, 132}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{132, 130, 132}, {132, 130, 132}, {0, 0, 0}, {255, 0, 0}},
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(picture.at(x, y), expected[y][x]) << x << "," << y;
        }
    }
}

// Two full runs from Init to Shutdown must write byte-identical PNG files, so nothing that varies
// between runs may enter the file.
TEST_F(VirtualBackendTest, SameInputsGiveIdenticalFiles) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        // Clearing the directory first ensures that the file compared in the second run was
        // written by that run.
        fs::remove_all(Capture());
        ASSERT_TRUE(Init({{"OSTRIVAN_CAPTURE", Capture()}}));
        std::string error;
        ASSERT_TRUE(backend().OpenOutput({kWidth, kHeight, 60}, &error));
        backend().PresentOutput(kView, kWhole);
        // Without OSTRIVAN_CAPTURE_FRAMES every frame is captured, so the first present writes
        // frame-000000.png.
        const std::string bytes = Bytes(Capture() + "/frame-000000.png");
        ASSERT_FALSE(bytes.empty());
        if (run == 0) {
            first = bytes;
        } else {
            EXPECT_EQ(bytes, first);
        }
        // Shutdown ends the run so that the next Init reads the settings afresh.
        backend().Shutdown();
    }
}

TEST_F(VirtualBackendTest, DialogPictureIsWrittenWhenTheDialogCloses) {
    ASSERT_TRUE(Init({{"OSTRIVAN_CAPTURE", Capture()}}));
    std::string error;
    // Opening the dialog is recorded, along with its title, for Observe to report.
    ASSERT_TRUE(backend().OpenDialogWindow(kWidth, kHeight, "Ostrivan", &error)) << error;
    EXPECT_TRUE(virtual_display::Observe().dialogOpen);
    EXPECT_EQ(virtual_display::Observe().dialogTitle, "Ostrivan");
    const std::uint16_t blank[kHeight * kPitch] = {};
    // Only the last picture shown counts: the blank one is replaced, and nothing is written until
    // the dialog closes.
    backend().ShowDialogPicture(PixelView{blank, kWidth, kHeight, kPitch});
    backend().ShowDialogPicture(kView);
    EXPECT_TRUE(CapturedFiles().empty());
    backend().CloseDialogWindow();
    EXPECT_FALSE(virtual_display::Observe().dialogOpen);
    Picture picture;
    // The dialog's capture is named dialog.png rather than after a frame. The pixels checked are
    // white at the top right and red at the bottom right, taken from kView rather than the blank
    // picture.
    ASSERT_TRUE(ReadPng(Capture() + "/dialog.png", &picture));
    EXPECT_EQ(picture.at(3, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(picture.at(3, 2), (Rgb{255, 0, 0}));
}

TEST_F(VirtualBackendTest, ClockStartsAtTheSettingAndStepsByTheOutputRate) {
    ASSERT_TRUE(Init({{"OSTRIVAN_VIRTUAL_CLOCK", "4294967295"}, {"OSTRIVAN_SCRIPT", WriteScript("at 10 stall 40\n")}}));
    // The setting is in milliseconds and the clock in microseconds, so the start is 4294967295 *
    // 1000. It is computed in 64 bits because it passes 2^32.
    const std::uint64_t start = std::uint64_t{4294967295u} * 1000;
    EXPECT_EQ(backend().NowMicroseconds(), start);
    std::string error;
    ASSERT_TRUE(backend().OpenOutput({640, 480, 75}, &error));
    // 75 presents at 75 Hz add exactly one second, and the stall at frame 10 adds 40 ms once,
    // giving start + 1000000 + 40000.
    for (int frame = 0; frame < 75; ++frame) {
        backend().PresentOutput(PixelView{}, {});
    }
    EXPECT_EQ(backend().NowMicroseconds(), start + 1000000 + 40000);
    backend().CloseOutput();
    ASSERT_TRUE(backend().OpenOutput({640, 480, 0}, &error));  // unknown rate: 60 Hz
    // 60 presents at the assumed 60 Hz add one more second, and the stall does not repeat.
    for (int frame = 0; frame < 60; ++frame) {
        backend().PresentOutput(PixelView{}, {});
    }
    EXPECT_EQ(backend().NowMicroseconds(), start + 2000000 + 40000);
}

TEST_F(VirtualBackendTest, OutputClosesAfterTheFrameLimit) {
    ASSERT_TRUE(Init({{"OSTRIVAN_VIRTUAL_FRAMES", "2"}}));
    std::string error;
    ASSERT_TRUE(backend().OpenOutput({640, 480, 60}, &error));
    InputEvent event;
    // With a limit of 2, the first present queues nothing and the second queues a single Close
    // aimed at the output.
    backend().PresentOutput(PixelView{}, {});
    EXPECT_FALSE(backend().PollEvent(&event));
    backend().PresentOutput(PixelView{}, {});
    ASSERT_TRUE(backend().PollEvent(&event));
    EXPECT_EQ(event.kind, EventKind::Close);
    EXPECT_EQ(event.target, EventTarget::Output);
    EXPECT_FALSE(backend().PollEvent(&event));
}

TEST_F(VirtualBackendTest, LostOutputRefusesFramesUntilRestoredAndReopened) {
    ASSERT_TRUE(Init({{"OSTRIVAN_SCRIPT", WriteScript("at 1 lose-device\nat 3 restore-device\n"
                                                      "at 5 lose-device\nat 6 restore-device\n")}}));
    std::string error;
    ASSERT_TRUE(backend().OpenOutput({640, 480, 60}, &error));
    // Frame 0 presents. The loss scheduled at frame 1 then refuses the next present, and reopening
    // while Lost fails.
    EXPECT_TRUE(backend().PresentOutput(PixelView{}, {}));
    EXPECT_FALSE(backend().PresentOutput(PixelView{}, {}));
    EXPECT_EQ(backend().QueryOutput(), OutputStatus::Lost);
    EXPECT_FALSE(backend().ReopenOutput());
    EXPECT_FALSE(backend().PresentOutput(PixelView{}, {}));
    // After the third present, the restore scheduled at frame 3 has come due, so the output is
    // Restorable.
    EXPECT_EQ(backend().QueryOutput(), OutputStatus::Restorable);
    // Restorable is not enough to present; ReopenOutput must succeed first.
    EXPECT_FALSE(backend().PresentOutput(PixelView{}, {}));
    EXPECT_TRUE(backend().ReopenOutput());
    EXPECT_EQ(backend().QueryOutput(), OutputStatus::Ok);
    EXPECT_TRUE(backend().PresentOutput(PixelView{}, {}));

    // Taking the display with a new output works the same way: not while lost, once restorable.
    backend().CloseOutput();
    // The loss at frame 5 took effect after the last successful present, so opening a new output
    // is refused with this message.
    EXPECT_FALSE(backend().OpenOutput({800, 600, 60}, &error));
    EXPECT_EQ(error, "the display is lost");
    // This refused present still moves the frame count on, which brings the restore at frame 6
    // before the next open.
    EXPECT_FALSE(backend().PresentOutput(PixelView{}, {}));
    EXPECT_TRUE(backend().OpenOutput({800, 600, 60}, &error));
    EXPECT_TRUE(backend().PresentOutput(PixelView{}, {}));
}

TEST_F(VirtualBackendTest, DialogAndOutputTakeTheirOwnEvents) {
    ASSERT_TRUE(Init({{"OSTRIVAN_SCRIPT", WriteScript("at 0 key Escape\ndialog key Tab\n")}}));
    std::string error;
    ASSERT_TRUE(backend().OpenDialogWindow(200, 100, "Ostrivan", &error));
    InputEvent event;
    // While only the dialog is open, the output key at frame 0 is held back; the dialog's Tab
    // comes first and is tagged for the dialog.
    ASSERT_TRUE(backend().PollEvent(&event));
    EXPECT_EQ(event.target, EventTarget::Dialog);
    EXPECT_EQ(event.vk, unsigned{VK_TAB});
    // A second event follows the Tab press; it is not inspected.
    ASSERT_TRUE(backend().PollEvent(&event));
    EXPECT_FALSE(backend().PollEvent(&event));
    // With the dialog script used up, waiting produces a Return key press, which is again followed
    // by one more event.
    backend().WaitForEvent();
    ASSERT_TRUE(backend().PollEvent(&event));
    EXPECT_EQ(event.kind, EventKind::KeyDown);
    EXPECT_EQ(event.vk, unsigned{VK_RETURN});
    ASSERT_TRUE(backend().PollEvent(&event));
    backend().CloseDialogWindow();

    // Once the output opens, the Escape scheduled at frame 0 is delivered with the output as its
    // target.
    ASSERT_TRUE(backend().OpenOutput({640, 480, 60}, &error));
    ASSERT_TRUE(backend().PollEvent(&event));
    EXPECT_EQ(event.target, EventTarget::Output);
    EXPECT_EQ(event.vk, unsigned{VK_ESCAPE});
}

TEST_F(VirtualBackendTest, MessageBoxIsOneLineOnStandardError) {
    ASSERT_TRUE(Init({}));
    testing::internal::CaptureStderr();
    // Each message box prints one 'title: text' line to standard error and returns IDOK whatever
    // the flags. CR and LF each become a space, hence the two spaces in 'two  lines'.
    const int first = backend().ShowMessageBox("Error", "Failed CreateDevice", MB_ICONERROR);
    const int second = backend().ShowMessageBox("Note", "two\r\nlines", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed CreateDevice\nNote: two  lines\n");
    EXPECT_EQ(first, IDOK);
    EXPECT_EQ(second, IDOK);
}

TEST_F(VirtualBackendTest, InjectedFailuresAndRecordedState) {
    // GetDC@1 fails only the call with index 1, the second call, counting from 0. A bare name
    // fails on every call, and an unlisted name does not fail.
    ASSERT_TRUE(Init({{"OSTRIVAN_VIRTUAL_FAIL", "GetDC@1,Direct3DCreate9"}}));
    EXPECT_FALSE(backend().ShouldFail("GetDC"));
    EXPECT_TRUE(backend().ShouldFail("GetDC"));
    EXPECT_FALSE(backend().ShouldFail("GetDC"));
    EXPECT_TRUE(backend().ShouldFail("Direct3DCreate9"));
    EXPECT_FALSE(backend().ShouldFail("Present"));

    // The cursor, screensaver and text-input settings are recorded and read back together through
    // one Observe snapshot.
    backend().SetCursorVisible(false);
    backend().SetScreensaverInhibited(true);
    backend().SetTextInputEnabled(false);
    const virtual_display::Observed observed = virtual_display::Observe();
    EXPECT_FALSE(observed.cursorVisible);
    EXPECT_TRUE(observed.screensaverInhibited);
    EXPECT_FALSE(observed.textInputEnabled);
}

}  // namespace
}  // namespace platform
