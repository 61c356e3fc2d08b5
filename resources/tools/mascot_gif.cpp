// Builds the mascot's animated GIF from its text frames.
//
//   mascot_gif <frames.txt> <out.gif>
//
// The frames file holds, after '#' comments, one block per frame:
//   frame N delay D at X Y      followed by 33 rows of 22 pixels
//   frame N delay D same M      the picture and place of frame M again
// Pixels: '.' transparent, '#' black, 'g' green, 'r' red, 'w' white.
// Frames must come in order, 0 to 22.
#include "resources/MascotPalette.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 23;
constexpr int kScreenHeight = 33;
// One pixel narrower than the screen and just as tall, so a frame's X can be 0 or 1 and its Y only
// 0.
constexpr int kFrameWidth = 22;
constexpr int kFrameHeight = 33;
constexpr int kFrameCount = 23;
// A palette index given up for transparency: only '.' maps to it, so its yellow is never drawn.
constexpr int kTransparent = 11;

// The results are indices into kMascotPalette, so reordering that table changes the picture: 'g'
// gives entry 2, {0, 191, 0}. An unknown character gives nothing, which readFrames reports with
// its line.
std::optional<GifPixelType> colourOf(char c) {
    switch (c) {
    case '.':
        return kTransparent;
    case '#':
        return 0;
    case 'g':
        return 2;
    case 'r':
        return 9;
    case 'w':
        return 15;
    default:
        return std::nullopt;
    }
}

struct Frame {
    int delay = 0; // hundredths of a second
    int left = 0;
    int top = 0;
    std::vector<GifPixelType> pixels; // kFrameWidth * kFrameHeight
};

// Returns false so that callers can report and give up in one statement.
bool fail(const std::string& message) {
    std::fprintf(stderr, "mascot_gif: %s\n", message.c_str());
    return false;
}

bool readFrames(const char* path, std::vector<Frame>& frames) {
    std::ifstream in(path);
    if (!in)
        return fail(std::string("cannot read ") + path);
    std::string line;
    int lineNumber = 0;
    auto where = [&] { return std::string(path) + ":" + std::to_string(lineNumber) + ": "; };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Tested only between blocks. Inside a block '#' is a black pixel, and an empty line fails
        // the row's length check.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string keyword, delayWord, how;
        int number = -1;
        Frame frame;
        if (!(words >> keyword >> number >> delayWord >> frame.delay >> how) ||
            keyword != "frame" || delayWord != "delay")
            return fail(where() + "expected 'frame N delay D ...'");
        // Keeps each frame's number equal to its index in the vector, which 'same M' relies on.
        if (number != int(frames.size()))
            return fail(where() + "frame " + std::to_string(frames.size()) + " expected");
        // The GIF format stores the delay in 16 bits.
        if (frame.delay < 0 || frame.delay > 0xFFFF)
            return fail(where() + "delay out of range");
        if (how == "same") {
            int source = -1;
            // Only frames already read can be copied, so frame 0 must bring its own pixels.
            if (!(words >> source) || source < 0 || source >= number)
                return fail(where() + "'same' needs an earlier frame");
            // The copy below replaces the whole frame, so this line's own delay is saved and put
            // back.
            const int delay = frame.delay;
            frame = frames[std::size_t(source)];
            frame.delay = delay;
        } else if (how == "at") {
            if (!(words >> frame.left >> frame.top) || frame.left < 0 || frame.top < 0 ||
                frame.left + kFrameWidth > kScreenWidth || frame.top + kFrameHeight > kScreenHeight)
                return fail(where() + "place outside the screen");
            for (int row = 0; row < kFrameHeight; ++row) {
                // Counted before reading, so an error names the bad row, or the missing one at the
                // end of the file.
                ++lineNumber;
                if (!std::getline(in, line) || int(line.size()) != kFrameWidth)
                    return fail(where() + "a row of " + std::to_string(kFrameWidth) +
                                " pixels expected");
                for (char c : line) {
                    const auto colour = colourOf(c);
                    if (!colour)
                        return fail(where() + "unknown pixel '" + std::string(1, c) + "'");
                    frame.pixels.push_back(*colour);
                }
            }
        } else {
            return fail(where() + "'at X Y' or 'same M' expected");
        }
        frames.push_back(std::move(frame));
    }
    if (int(frames.size()) != kFrameCount)
        return fail(std::to_string(kFrameCount) + " frames expected, " +
                    std::to_string(frames.size()) + " found");
    return true;
}

// Writes the parts in the order the format needs: screen, then for each frame its control
// extension, image descriptor and rows. The first failure stops the writing, but the palette and
// the file are still released.
bool writeGif(const char* path, const std::vector<Frame>& frames) {
    int error = 0;
    // giflib's own file opening would make the file private to its owner.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return fail(std::string("cannot write ") + path);
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        close(fd);
        return fail(std::string("cannot write ") + path + ": " + GifErrorString(error));
    }
    // The control extensions need GIF89a, and the version goes out with the screen descriptor, so
    // it is set before that.
    EGifSetGifVersion(gif, true);

    std::array<GifColorType, resources::kMascotPalette.size()> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {resources::kMascotPalette[i][0], resources::kMascotPalette[i][1],
                      resources::kMascotPalette[i][2]};
    // giflib accepts only a power of two as the colour count, here 16. Every frame is written with
    // this one map, which is freed once at the end.
    ColorMapObject* palette = GifMakeMapObject(int(colours.size()), colours.data());
    // No global colour table: each frame carries its own.
    bool ok =
        palette && EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, 8, 0, nullptr) == GIF_OK;
    for (const Frame& frame : frames) {
        if (!ok)
            break;
        GraphicsControlBlock control{};
        // Clears the frame's area before the next is drawn; otherwise the old picture would show
        // through the next one's transparent pixels.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = frame.delay;
        control.TransparentColor = kTransparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK &&
             EGifPutImageDesc(gif, frame.left, frame.top, kFrameWidth, kFrameHeight, false,
                              palette) == GIF_OK;
        for (int row = 0; ok && row < kFrameHeight; ++row) {
            // Rows lie one after another in the vector: row 2 starts at pixel 44. The cast is
            // there because EGifPutLine takes a non-const pointer.
            auto* line = const_cast<GifPixelType*>(frame.pixels.data() + row * kFrameWidth);
            ok = EGifPutLine(gif, line, kFrameWidth) == GIF_OK;
        }
    }
    if (!ok)
        fail(std::string("writing ") + path + ": " + GifErrorString(gif->Error));
    GifFreeMapObject(palette);
    // Closing writes the end of the file, so it can fail too. It runs even after an earlier error,
    // but then adds no second message.
    if (EGifCloseFile(gif, &error) != GIF_OK && ok)
        return fail(std::string("closing ") + path + ": " + GifErrorString(error));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mascot_gif <frames.txt> <out.gif>\n");
        return 2;
    }
    std::vector<Frame> frames;
    // The output is opened, and so emptied, only once every frame has been read: a bad frames file
    // leaves an existing GIF as it was.
    if (!readFrames(argv[1], frames) || !writeGif(argv[2], frames))
        return 1;
    return 0;
}
