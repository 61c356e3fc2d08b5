// The mascot picture, byte by byte, and the animated picture that plays it.
#include "widgets/GifAnimator.h"
#include "resources/MascotPalette.h"
#include "tests/support/Fakes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <set>

namespace {

// Checks a mascot GIF at three levels: its raw blocks, the frames composed from them, and the
// widget that plays them. The walker reads the file without a GIF library, so the format is
// checked independently of the animator. Small files written with giflib then isolate offsets,
// transparency, disposal and interlacing, with expected pictures spelled out as text. The widget
// tests mostly fire the frame timer by hand and move a test clock, so delays are compared as
// numbers; the last test runs on real time. kDelays is shared by the byte walk and the playback
// tests, and a changed delay must be entered there too.
const QString kMascot = QStringLiteral(":/mascot/zolvar.gif");

// Hundredths of a second, frame by frame.
constexpr std::array<int, 23> kDelays{0,  0,  0,  0,   0, 0, 0, 30, 25, 25, 25,  40,
                                      50, 50, 50, 300, 0, 0, 0, 0,  0,  0,  1500};

// A file that can't be opened gives the same empty array as an empty file, so callers must assert
// that something was read before comparing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Walks the GIF's blocks and checks every one against the mascot's format.
class GifWalker {
  public:
    // Expects the bytes after the six-byte signature, so reported positions are 6 less than
    // offsets in the file.
    explicit GifWalker(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // Returns 0 to 255, or -1 past the end. The cast to quint8 keeps a byte of 0xFF from looking
    // like that -1. Running out records a failure but does not stop the test, so loops built on
    // this must end on a negative value.
    int byte() {
        if (at_ >= bytes_.size()) {
            ADD_FAILURE() << "file ends early at " << at_;
            return -1;
        }
        return quint8(bytes_[at_++]);
    }
    // GIF words are little-endian: the bytes 2C 01 give 0x2C + 256 = 300. The low byte is read in
    // its own statement because C++ does not fix the order in which the operands of | are
    // evaluated.
    int word() {
        const int low = byte();
        return low | (byte() << 8);
    }
    // Sub-blocks are a size byte followed by that many bytes, ended by a size of 0. A size that
    // overshoots the file moves at_ past the end; the next byte() then reports it and returns -1,
    // which also ends the loop.
    void skipSubBlocks() {
        for (int size = byte(); size > 0; size = byte())
            at_ += size;
    }
    bool atEnd() const { return at_ >= bytes_.size(); }
    qsizetype position() const { return at_; }

  private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

// ASSERT guards what the walk needs to stay in step, such as block kinds and sizes: after a wrong
// one, later bytes would be read as the wrong fields. Most plain values use EXPECT, so one run can
// report several differences.
TEST(MascotPicture, FileMatchesTheFormatByteByByte) {
    const QByteArray bytes = readAll(kMascot);
    ASSERT_FALSE(bytes.isEmpty()) << "resource missing";
    ASSERT_EQ(bytes.left(6), QByteArray("GIF89a"));
    GifWalker gif(bytes.mid(6));

    // Logical screen: 23 x 33, no global colour table.
    EXPECT_EQ(gif.word(), 23);
    EXPECT_EQ(gif.word(), 33);
    // A global table would sit right after the next two bytes, where the loop expects the first
    // block.
    EXPECT_EQ(gif.byte() & 0x80, 0) << "global colour table present";
    gif.byte(); // background index, meaningless without a global table
    gif.byte(); // aspect ratio

    int frame = 0;
    for (;;) {
        // 0x3B is the trailer that ends a GIF. The negative value stands for a file that ran out,
        // which byte() has already reported.
        const int introducer = gif.byte();
        if (introducer == 0x3B || introducer < 0)
            break;
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        ASSERT_EQ(introducer, 0x21) << "graphic control extension expected";
        ASSERT_EQ(gif.byte(), 0xF9) << "only graphic control extensions (no looping extension)";
        ASSERT_EQ(gif.byte(), 4);
        // Bit 0 is the transparency flag, bit 1 the user input flag and bits 2 to 4 the disposal.
        // For example 0x09 is binary 1001: disposal 2, no user input, transparency on.
        const int packed = gif.byte();
        EXPECT_EQ((packed >> 2) & 7, 2) << "disposal: restore to background";
        EXPECT_EQ(packed & 1, 1) << "transparent colour flag";
        EXPECT_EQ(packed & 2, 0) << "user input flag";
        // Keeps the index into kDelays in range when the file has more than 23 frames; too few are
        // caught by the count after the loop.
        ASSERT_LT(frame, int(kDelays.size()));
        EXPECT_EQ(gif.word(), kDelays[std::size_t(frame)]);
        EXPECT_EQ(gif.byte(), 11) << "transparent colour";
        // The empty sub-block that closes the extension.
        EXPECT_EQ(gif.byte(), 0);

        ASSERT_EQ(gif.byte(), 0x2C) << "image descriptor expected";
        // Frame 12 is stored one pixel to the right, covering columns 1 to 22 of the 23-pixel
        // screen; the others cover columns 0 to 21.
        EXPECT_EQ(gif.word(), frame == 12 ? 1 : 0) << "left";
        EXPECT_EQ(gif.word(), 0) << "top";
        EXPECT_EQ(gif.word(), 22);
        EXPECT_EQ(gif.word(), 33);
        const int flags = gif.byte();
        EXPECT_EQ(flags & 0x80, 0x80) << "local colour table";
        EXPECT_EQ(flags & 0x40, 0) << "interlaced";
        // The table holds 2^(n+1) colours, so 3 means 16, or 48 bytes. The palette compared next
        // must have that many components, or the walk falls out of step.
        ASSERT_EQ(flags & 7, 3) << "16 colours";
        for (const auto& rgb : resources::kMascotPalette)
            for (int component : rgb)
                EXPECT_EQ(gif.byte(), component);
        EXPECT_EQ(gif.byte(), 4) << "LZW code size of a 16-colour picture";
        // The compressed pixels are stepped over, not checked; the tests on composed frames look
        // at those.
        gif.skipSubBlocks();
        ++frame;
    }
    EXPECT_EQ(frame, 23);
    // The loop has consumed the trailer by now, so anything still unread is extra data.
    EXPECT_TRUE(gif.atEnd()) << "bytes after the trailer at " << gif.position();
}

// Compares three copies: the kept file, a freshly generated one, and the resource built into the
// program. The fresh copy is asserted non-empty first, because two unreadable files would both
// come back empty and compare equal.
TEST(MascotPicture, KeptFileIsWhatTheGeneratorMakesToday) {
    const QByteArray kept = readAll(QStringLiteral(ZOLVAR_MASCOT_GIF));
    const QByteArray fresh = readAll(QStringLiteral(ZOLVAR_MASCOT_FRESH_GIF));
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_EQ(kept, fresh) << "run the update_mascot target after changing the frames";
    EXPECT_EQ(readAll(kMascot), kept) << "the resource is the kept file";
}

TEST(MascotPicture, GifsicleReadsItWithoutComplaint) {
    const QString gifsicle = QStandardPaths::findExecutable(QStringLiteral("gifsicle"));
    if (gifsicle.isEmpty())
        GTEST_SKIP() << "gifsicle not installed";
    QProcess process;
    process.start(gifsicle, {QStringLiteral("--info"), QStringLiteral(ZOLVAR_MASCOT_GIF)});
    // False on a timeout and also when the process never started, so the exit code below belongs
    // to a finished run.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("23 images")));
    EXPECT_TRUE(info.contains(QStringLiteral("logical screen 23x33")));
    EXPECT_FALSE(info.contains(QStringLiteral("loop")));
}

class MascotFrames : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
    // loaded frames.
    void SetUp() override { ASSERT_TRUE(animator.load(kMascot)); }

    // Collects whole QRgb values, alpha included. A half-transparent pixel therefore shows up as a
    // colour of its own and fails a comparison with the fully opaque values that qRgb() makes.
    std::set<QRgb> opaqueColours(int frame) const {
        std::set<QRgb> colours;
        const QImage image = animator.frameImage(frame);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    colours.insert(image.pixel(x, y));
        return colours;
    }

    widgets::GifAnimator animator;
};

TEST_F(MascotFrames, EmptyFramesAndTheWormsFourColours) {
    ASSERT_EQ(animator.FrameCount(), 23);
    EXPECT_TRUE(opaqueColours(0).empty());
    EXPECT_TRUE(opaqueColours(22).empty());

    const QRgb black = qRgb(0, 0, 0), green = qRgb(0, 191, 0), red = qRgb(255, 0, 0),
               white = qRgb(255, 255, 255);
    // Out of its hole, eyes open: all four colours.
    EXPECT_EQ(opaqueColours(13), (std::set<QRgb>{black, green, red, white}));
    // Eyes closed: no white.
    EXPECT_EQ(opaqueColours(8), (std::set<QRgb>{black, green, red}));
    // The hole alone.
    EXPECT_EQ(opaqueColours(1), (std::set<QRgb>{black}));
    // The frames named above are samples; this loop holds all 23 to the four colours.
    for (int i = 0; i < 23; ++i) {
        for (QRgb c : opaqueColours(i))
            EXPECT_TRUE(c == black || c == green || c == red || c == white) << "frame " << i;
    }
}

TEST_F(MascotFrames, SequenceComesOutBlinksLooksAroundAndGoesBack) {
    struct Same {
        int frame, as;
    };
    // Frames 9 to 11 and 13 and 15 return to the pictures with eyes open (7) or closed (8). From
    // 16 on the rise runs backwards, frame n matching 22 - n: 16 is 6 again, and 21 is 1.
    for (Same s : {Same{9, 7}, Same{10, 8}, Same{11, 7}, Same{13, 7}, Same{15, 7}, Same{16, 6},
                   Same{17, 5}, Same{18, 4}, Same{19, 3}, Same{20, 2}, Same{21, 1}})
        EXPECT_EQ(animator.frameImage(s.frame), animator.frameImage(s.as))
            << "frame " << s.frame << " as " << s.as;
    // Every step of the rise is a new picture, and so are the glances.
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(animator.frameImage(i), animator.frameImage(i - 1)) << "frame " << i;
    // The glances, 12 and 14, must differ from the straight look and from each other.
    EXPECT_NE(animator.frameImage(12), animator.frameImage(7));
    EXPECT_NE(animator.frameImage(14), animator.frameImage(7));
    EXPECT_NE(animator.frameImage(12), animator.frameImage(14));
}

// The check matters most for frame 12: its shift by one makes its image reach column 22, so its
// own last column has to be see-through.
TEST_F(MascotFrames, NothingLiesInTheColumnTheControlCutsOff) {
    // The control is 22 pixels wide on a 23-pixel screen.
    for (int i = 0; i < 23; ++i) {
        const QImage image = animator.frameImage(i);
        ASSERT_EQ(image.size(), QSize(23, 33));
        for (int y = 0; y < 33; ++y)
            EXPECT_EQ(qAlpha(image.pixel(22, y)), 0) << "frame " << i << " row " << y;
    }
}

// Writes a small GIF: a 3 x 2 screen with three one-colour frames.
struct TinyFrame {
    // The rectangle is in screen pixels, disposal is one of giflib's DISPOSE_ values and delay is
    // in hundredths of a second. The colour is an index into the writer's table, where 3 is
    // see-through.
    int left, top, width, height, disposal, delay;
    GifPixelType colour;
};

// ok remembers the first failure, and the && chains skip later writes after it, while the clean-up
// at the end still runs. Returns true only if the writes and the close all succeeded.
bool writeTinyGif(const QString& path, const std::vector<TinyFrame>& frames) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    // Graphic control extensions belong to GIF89a. The version has to be chosen before the screen
    // descriptor, which is when giflib writes the signature.
    EGifSetGifVersion(gif, true);
    // giflib accepts only a power of two as the number of colours, hence the fourth entry. Yellow
    // is never meant to be seen: index 3 is marked transparent in each frame.
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    bool ok = EGifPutScreenDesc(gif, 3, 2, 8, 0, map) == GIF_OK;
    for (const TinyFrame& f : frames) {
        GraphicsControlBlock control{f.disposal, false, f.delay, 3};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = ok &&
             EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK &&
             EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr) == GIF_OK;
        // One row serves the whole frame, since a frame has a single colour.
        std::vector<GifPixelType> line(std::size_t(f.width), f.colour);
        for (int y = 0; ok && y < f.height; ++y)
            ok = EGifPutLine(gif, line.data(), f.width) == GIF_OK;
    }
    // giflib made its own copy of the map for the screen descriptor, so this one is freed here.
    GifFreeMapObject(map);
    // The close comes first in the condition so that it runs even when ok is already false.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Rows run top to bottom, joined by '/': a 3 x 2 picture with two red pixels at its top left is
// "RR./...". Anything unexpected, such as the yellow of index 3 drawn as a colour or a partly
// transparent pixel, becomes '?'.
QString pixels(const QImage& image) {
    // One letter a pixel: '.' see-through, 'R', 'B', 'K' black.
    QString text;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            text += QLatin1Char('/');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            text += qAlpha(p) == 0         ? QLatin1Char('.')
                    : p == qRgb(255, 0, 0) ? QLatin1Char('R')
                    : p == qRgb(0, 0, 255) ? QLatin1Char('B')
                    : p == qRgb(0, 0, 0)   ? QLatin1Char('K')
                                           : QLatin1Char('?');
        }
    }
    return text;
}

// Each expected picture depends on how the previous frame was disposed of. The blue pixel is
// missing from frame 2 because frame 1 restored what was there before. Frame 2's black column is
// missing from frame 3 because its rectangle was cleared to see-through, not to colour 0. Frame 3
// draws only transparent pixels, so it shows exactly what was left: the red of frame 0.
TEST(GifComposition, OffsetsTransparencyAndEachDisposal) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.gif"));
    ASSERT_TRUE(writeTinyGif(path, {
                                       {0, 0, 2, 1, DISPOSE_DO_NOT, 0, 1},     // red, kept
                                       {1, 1, 1, 1, DISPOSE_PREVIOUS, 0, 2},   // blue, undone
                                       {2, 0, 1, 2, DISPOSE_BACKGROUND, 0, 0}, // black, cleared
                                       {0, 0, 3, 2, DISPOSE_DO_NOT, 0, 3},     // all see-through
                                   }));
    widgets::GifAnimator animator;
    ASSERT_TRUE(animator.load(path));
    ASSERT_EQ(animator.FrameCount(), 4);
    EXPECT_EQ(pixels(animator.frameImage(0)), QStringLiteral("RR./..."));
    EXPECT_EQ(pixels(animator.frameImage(1)), QStringLiteral("RR./.B."));
    EXPECT_EQ(pixels(animator.frameImage(2)), QStringLiteral("RRK/..K"));
    EXPECT_EQ(pixels(animator.frameImage(3)), QStringLiteral("RR./..."));
}

// The tiny GIF above read in several orders: a frame is composed on demand,
// whatever was composed before it.
TEST(GifComposition, FramesAreTheSameInAnyOrderOfFirstUse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.gif"));
    ASSERT_TRUE(writeTinyGif(path, {
                                       {0, 0, 2, 1, DISPOSE_DO_NOT, 0, 1},
                                       {1, 1, 1, 1, DISPOSE_PREVIOUS, 0, 2},
                                       {2, 0, 1, 2, DISPOSE_BACKGROUND, 0, 0},
                                       {0, 0, 3, 2, DISPOSE_DO_NOT, 0, 3},
                                   }));
    const QString expected[] = {QStringLiteral("RR./..."), QStringLiteral("RR./.B."),
                                QStringLiteral("RRK/..K"), QStringLiteral("RR./...")};
    // Backwards, jumping about, starting in the middle, asking twice for the same frame, and
    // coming back to frame 0 after the others.
    const std::vector<std::vector<int>> orders = {
        {3, 2, 1, 0}, {2, 0, 3, 1}, {1, 3}, {3, 3, 0}, {0, 1, 2, 3, 0}};
    for (const auto& order : orders) {
        // A new animator for each order, so nothing composed in an earlier round can help.
        widgets::GifAnimator animator;
        ASSERT_TRUE(animator.load(path));
        EXPECT_EQ(animator.decodedFrameCount(), 0) << "loading decodes no pixels";
        for (int frame : order)
            EXPECT_EQ(pixels(animator.frameImage(frame)), expected[frame])
                << "frame " << frame << " in order starting " << order.front();
        // Each frame decoded once at most: every one is built on the
        // previous ones here, and each is kept once composed.
        EXPECT_LE(animator.decodedFrameCount(), 4);
    }
}

// Frame 0 fills the screen and is then cleared, so frame 1 starts from nothing and needs one
// decoding. Frame 2 adds a black pixel to frame 1's blue one and needs two. Frame 3 fills the
// bottom row only, so the blue pixel still shows through from frame 1. Frame 2 counts as decoded
// for it as well, although its black pixel has been cleared: three in all.
TEST(GifComposition, OnlyTheFramesAFrameBuildsOnAreDecoded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.gif"));
    // Frame 1 clears all it drew, frame 2 adds to it, frame 3 covers all.
    ASSERT_TRUE(writeTinyGif(path, {
                                       {0, 0, 3, 2, DISPOSE_BACKGROUND, 0, 1},
                                       {0, 0, 1, 1, DISPOSE_DO_NOT, 0, 2},
                                       {1, 0, 1, 1, DISPOSE_BACKGROUND, 0, 0},
                                       {0, 1, 3, 1, DISPOSE_DO_NOT, 0, 1},
                                   }));
    struct Case {
        int frame;
        const char* shown;
        int decoded; // frames decoded for it, from a fresh load
    };
    for (const Case c : {Case{0, "RRR/RRR", 1}, Case{1, "B../...", 1}, Case{2, "BK./...", 2},
                         Case{3, "B../RRR", 3}}) {
        widgets::GifAnimator animator;
        ASSERT_TRUE(animator.load(path));
        EXPECT_EQ(pixels(animator.frameImage(c.frame)), QLatin1String(c.shown)) << c.frame;
        EXPECT_EQ(animator.decodedFrameCount(), c.decoded) << c.frame;
    }
}

// giflib stores rows in the order they are handed over, so the test itself writes them in
// interlaced order: 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. A reader that ignored the interlace flag would
// show R/B/B/K/R/B/R/K/B/R, which differs from the expected text.
TEST(GifComposition, InterlacedRowsLandInPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("interlaced.gif"));
    // One column of ten rows, colours by row; written in the four passes.
    const std::vector<GifPixelType> rows = {1, 2, 0, 1, 2, 0, 1, 2, 2, 1};
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    ASSERT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    bool ok = EGifPutScreenDesc(gif, 1, 10, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, 1, 10, true, nullptr) == GIF_OK;
    // Start row and step of each pass: every eighth row from 0, every eighth from 4, every fourth
    // from 2, then the odd rows.
    for (const auto& [start, step] :
         {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
        for (int y = start; ok && y < 10; y += step) {
            // A copy, because EGifPutLine takes a pointer to non-const pixels and rows is const.
            GifPixelType pixel = rows[std::size_t(y)];
            ok = EGifPutLine(gif, &pixel, 1) == GIF_OK;
        }
    GifFreeMapObject(map);
    ASSERT_TRUE(EGifCloseFile(gif, &error) == GIF_OK && ok);

    widgets::GifAnimator animator;
    ASSERT_TRUE(animator.load(path));
    EXPECT_EQ(pixels(animator.frameImage(0)), QStringLiteral("R/B/K/R/B/K/R/B/B/R"));
}

TEST_F(MascotFrames, LoadingDecodesNothingAndFrame13AloneIsDecodedForItself) {
    // Every frame of the mascot clears what it drew: each is composed alone,
    // so the worm's first showing (frame 13) decodes one frame.
    EXPECT_EQ(animator.FrameCount(), 23);
    EXPECT_EQ(animator.decodedFrameCount(), 0);
    // Asks for frame 13 first, with none of the twelve or so before it composed, to show that they
    // are not needed.
    const QImage first = animator.frameImage(13);
    EXPECT_EQ(animator.decodedFrameCount(), 1);
    EXPECT_EQ(animator.frameImage(13), first);
    EXPECT_EQ(animator.decodedFrameCount(), 1) << "kept once composed";
    animator.frameImage(14);
    EXPECT_EQ(animator.decodedFrameCount(), 2);
}

// The file breaks off inside the screen descriptor, and the second path does not exist. Both loads
// must return false and leave no frames.
TEST(GifComposition, UnreadableFileLeavesAnEmptyAnimator) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIF89a\x17\x00");
    file.close();
    widgets::GifAnimator animator;
    EXPECT_FALSE(animator.load(path));
    EXPECT_FALSE(animator.load(QStringLiteral(":/nothing/here.gif")));
    EXPECT_EQ(animator.FrameCount(), 0);
    // With no frames even index 0 is out of range; the call must be harmless and the index stay 0.
    animator.setFrameIndex(0);
    EXPECT_EQ(animator.FrameIndex(), 0);
}

// The animator on a lime window, timers driven by hand.
class AnimatorTest : public fakes::PlatformFixture {
  protected:
    // The base fixture is set up first. The lime background gives see-through pixels a colour that
    // the mascot lacks, so the tests can tell a drawn pixel from the window behind it.
    void SetUp() override {
        PlatformFixture::SetUp();
        window.setFixedSize(60, 60);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0, 255, 0));
        window.setPalette(palette);
        animator = new widgets::GifAnimator(&window);
        // One pixel narrower than the 23-pixel picture; the offset 5, 7 returns in the pixel
        // checks below.
        animator->setGeometry(5, 7, 22, 33);
        ASSERT_TRUE(animator->load(kMascot));
        window.show();
    }

    services::Timer& timer() { return animator->frameTimer(); }
    // Fires the timer by hand. Tests that look at the time left also move the clock themselves.
    void tick() { timer().trigger(); }

    QWidget window;
    // Owned by the window, its parent, so it is not deleted here.
    widgets::GifAnimator* animator = nullptr;
};

// Notes the frame of each painting of the animator.
class PaintedFrames : public QObject {
  public:
    explicit PaintedFrames(widgets::GifAnimator* animator) : animator_(animator) {
        animator->installEventFilter(this);
    }
    // A filter sees the event before the widget does, so the index noted is the one about to be
    // painted. Returning false lets the painting go ahead.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            frames.push_back(animator_->FrameIndex());
        return false;
    }
    std::vector<int> frames;

  private:
    widgets::GifAnimator* animator_;
};

// Frames with a delay are 7 to 15 and 22, ten in a pass. The first tick leaves frame 0; processing
// events then runs through 1 to 6 and stops at 7, whose wait is 30 x 10 = 300 ms. The tenth tick
// reaches 22, and the eleventh wraps round through 0 to 7.
TEST_F(AnimatorTest, EachFramePaintedOnceInOrderAndOnlyDelaysWait) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets the first painting finish before the counting filter is installed, so the list starts
    // with frame 1.
    QCoreApplication::processEvents();
    PaintedFrames painted(animator);
    ASSERT_EQ(animator->FrameIndex(), 0);
    // Started on a frame without a delay: the shortest wait.
    EXPECT_EQ(timer().Interval(), 1);
    std::vector<int> waits;
    // Each tick ends a frame with a delay: 10 in a pass, two passes.
    for (int n = 0; n < 20; ++n) {
        tick();
        QCoreApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "tick " << n << " to frame " << animator->FrameIndex());
        ASSERT_TRUE(timer().Enabled());
        waits.push_back(timer().Interval());
        EXPECT_EQ(waits.back(), kDelays[std::size_t(animator->FrameIndex())] * 10)
            << "only a frame with a delay waits for the timer";
    }
    // Every frame once, in order, over and over: the ones without a delay
    // are painted too, before the next one.
    std::vector<int> expected;
    // Frame 0 was painted before counting began, so the first pass adds 22 frames and the second
    // 23, 45 in all, ending at frame 22.
    for (int frame = 1; frame <= 22 + 23; ++frame)
        expected.push_back(frame % 23);
    EXPECT_EQ(painted.frames, expected);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(animator->frameDelay(i), kDelays[std::size_t(i)] * 10) << i;
}

TEST_F(AnimatorTest, AnimateOffKeepsTheFrameAndOnGoesOnFromIt) {
    animator->setFrameIndex(9);
    animator->setAnimate(false);
    EXPECT_FALSE(timer().Enabled());
    tick();
    EXPECT_EQ(animator->FrameIndex(), 9);
    animator->setAnimate(true);
    // Frame 9 has a delay of 25 hundredths, so it waits 250 ms.
    EXPECT_EQ(timer().Interval(), 250);
    tick();
    EXPECT_EQ(animator->FrameIndex(), 10);
}

TEST_F(AnimatorTest, FrameIndexShowsAtOnceAndIgnoresValuesOutOfRange) {
    animator->setFrameIndex(13);
    EXPECT_EQ(animator->FrameIndex(), 13);
    EXPECT_EQ(timer().Interval(), 500);
    // 23 is the first index past the end. A wrong value is ignored, not clamped, so frame 13
    // stays.
    for (int wrong : {-1, 23, 100}) {
        animator->setFrameIndex(wrong);
        EXPECT_EQ(animator->FrameIndex(), 13) << wrong;
    }
    animator->setFrameIndex(22);
    EXPECT_EQ(timer().Interval(), 15000);
    // While stopped, a new frame is shown but nothing starts.
    animator->setAnimate(false);
    animator->setFrameIndex(14);
    EXPECT_EQ(animator->FrameIndex(), 14);
    EXPECT_FALSE(timer().Enabled());
}

TEST_F(AnimatorTest, HiddenItNeitherDrawsNorMovesOn) {
    animator->setFrameIndex(12);
    animator->setVisible(false);
    EXPECT_FALSE(animator->Visible());
    EXPECT_FALSE(timer().Enabled());
    // Even a tick fired by hand must not move a hidden animator on.
    tick();
    EXPECT_EQ(animator->FrameIndex(), 12);
    const QImage hidden = window.grab().toImage();
    // A point inside the control, at its own pixel 10, 20: the window's lime must be all there is.
    EXPECT_EQ(hidden.pixelColor(5 + 10, 7 + 20), QColor(0, 255, 0));

    animator->setVisible(true);
    EXPECT_TRUE(timer().Enabled());
    EXPECT_EQ(animator->FrameIndex(), 12);
    tick();
    EXPECT_EQ(animator->FrameIndex(), 13);
}

// Hiding pauses the current delay: 200 of frame 12's 500 ms spent leaves 300, however long it
// stays hidden. Choosing another frame, or stopping and starting while hidden, drops that
// remainder, and the frame gets its full 500 ms once shown.
TEST_F(AnimatorTest, HiddenAndShownAgainTheFrameGoesOnForWhatWasLeft) {
    struct Case {
        const char* name;
        int spentBefore;                   // ms of frame 12's 500 before hiding
        std::function<void()> whileHidden; // besides time passing
        int left;                          // ms of the frame after showing
        int frameAfter;
    };
    const Case cases[] = {
        {"paused", 200, [] {}, 300, 12},
        {"paused at once", 0, [] {}, 500, 12},
        {"a new frame is timed anew", 200, [this] { animator->setFrameIndex(14); }, 500, 14},
        {"stopped and started again", 200,
         [this] {
             animator->setAnimate(false);
             animator->setAnimate(true);
         },
         500, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh delay on frame 12, whatever frame the one before ended on.
        animator->setFrameIndex(12);
        clock.advance(c.spentBefore);
        animator->setVisible(false);
        // A minute hidden, far more than the delay, so any time counted while hidden would show.
        clock.advance(60000);
        c.whileHidden();
        animator->setVisible(true);
        EXPECT_EQ(animator->FrameIndex(), c.frameAfter);
        EXPECT_EQ(timer().remainingTime(), c.left);
        clock.advance(c.left);
        tick();
        EXPECT_EQ(animator->FrameIndex(), c.frameAfter + 1);
        // The next frame has its whole delay.
        EXPECT_EQ(timer().remainingTime(), kDelays[std::size_t(c.frameAfter + 1)] * 10);
    }
}

TEST_F(AnimatorTest, DrawsTheFrameUnscaledWithTheWindowShowingThrough) {
    // Keeps the timer from changing the frame between the grab and the comparison.
    animator->setAnimate(false);
    animator->setFrameIndex(13);
    // RGB32 makes the grabbed pixels fully opaque, so they can be compared directly with qRgb()
    // values.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage frame = animator->frameImage(13);
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 22; ++x) {
            const QRgb p = frame.pixel(x, y);
            const QRgb expected = qAlpha(p) ? p : qRgb(0, 255, 0);
            ASSERT_EQ(shot.pixel(5 + x, 7 + y), expected) << x << "," << y;
        }
    }
    // Nothing drawn outside the control.
    EXPECT_EQ(shot.pixel(4, 20), qRgb(0, 255, 0));
    // The control covers columns 5 to 26, so 4 and 27 are its nearest neighbours on either side.
    EXPECT_EQ(shot.pixel(5 + 22, 20), qRgb(0, 255, 0));
}

TEST_F(AnimatorTest, PlaceHintAndDoubleClick) {
    animator->setLeft(40);
    animator->setTop(3);
    EXPECT_EQ(animator->pos(), QPoint(40, 3));
    EXPECT_EQ(animator->Left(), 40);
    EXPECT_EQ(animator->Top(), 3);
    animator->setHint(QStringLiteral("Coucou !"));
    EXPECT_EQ(animator->toolTip(), QStringLiteral("Coucou !"));
    EXPECT_EQ(animator->Hint(), QStringLiteral("Coucou !"));

    int clicks = 0;
    animator->OnDblClick = [&] { ++clicks; };
    QTest::mouseDClick(animator, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(clicks, 1);
    // The handler answers to the left button alone, so the count stays at 1.
    QTest::mouseDClick(animator, Qt::RightButton, {}, QPoint(10, 20));
    EXPECT_EQ(clicks, 1);
}

TEST(AnimatorRealTimer, ZeroDelaysPassQuicklyAndLongOnesHold) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QWidget window;
    auto* animator = new widgets::GifAnimator(&window);
    animator->setGeometry(0, 0, 22, 33);
    ASSERT_TRUE(animator->load(kMascot));
    window.show();
    // Frames 0 to 6 last a millisecond each.
    EXPECT_TRUE(QTest::qWaitFor([&] { return animator->FrameIndex() >= 7; }, 2000));
    animator->setFrameIndex(22);
    // Frame 22 lasts 15 seconds. After 100 ms it must still be there; with the one-millisecond
    // wait of a frame without a delay it would have wrapped round to 0 by then.
    QTest::qWait(100);
    EXPECT_EQ(animator->FrameIndex(), 22);
}

} // namespace
