// The back end's checks of an uploaded liveness video: its size and its stream dimensions before
// anything is decoded (limits from the command line), FFmpeg saying nothing, no memory taken or kept
// for a file that claims a huge picture, one at a time or eight at once, or that holds many streams, a
// bounded decoding of pictures that never come out, files whose boxes declare far more than they hold
// refused before FFmpeg opens them, two checks at once at most, and other calls answered while videos
// are checked.
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BackendCalls.h"
#include "CraftedVideo.h"
#include "support/BackendProcess.h"
#include "support/TestSupport.h"

namespace ekyc::test {
namespace {

const std::string kLiveness = "user-api/lead-auth/private/api/pid/liveness";
constexpr const char* kFaceVideo = EKYC_DEFAULT_ASSET_ROOT "/assets/samples/face/10-turning-head.mp4";  // 720x1280
constexpr const char* kSideRefused =
    "Độ phân giải video vượt quá mức cho phép (tối đa 1920 x 1920 điểm ảnh), vui lòng quay lại";
constexpr const char* kFaceNotRecognised = "Không nhận diện được khuôn mặt, vui lòng thử lại";

QByteArray fileBytes(const char* path) {
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// A lead whose identity document is in, so that its liveness video is checked.
class UploadLimitsTest : public ::testing::Test {
protected:
    void start(QStringList arguments = {}) {
        backend_ = std::make_unique<BackendProcess>(QStringList{"--port", "0", "--otp", kTestOtp} + arguments);
        ASSERT_TRUE(backend_->isRunning());
        calls_ = std::make_unique<BackendCalls>(backend_->httpBase());
        calls_->signIn("0934000777", "036200077777");
        calls_->uploadDocument();
    }

    Answer uploadVideo(const QByteArray& bytes) { return calls_->upload(kLiveness, bytes, "liveness.mp4", "file/mp4"); }

    double peakMiB() const { return backend_->memoryMiB("VmHWM"); }
    double residentMiB() const { return backend_->memoryMiB("VmRSS"); }

    // Uploads `file` after an honest video, so that what any check takes is taken before the measure:
    // answered with `code` (a face not recognised says so), the back end said `said` on its standard
    // error, and its peak memory stayed within a fixed bound.
    void expectCheckedWithinABound(const QByteArray& file, const char* code, const char* said) {
        start();
        ASSERT_EQ(uploadVideo(fileBytes(kFaceVideo)).code(), "00");
        const double before = peakMiB();
        backend_->takeStandardError();

        const Answer answer = uploadVideo(file);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.code(), code) << answer.body.dump();
        if (std::string(code) == "KYC-03") {
            EXPECT_EQ(answer.body.value("message", ""), kFaceNotRecognised);
        }
        EXPECT_LT(peakMiB() - before, 64) << "the back end's peak memory rose";
        const std::string stderrText = backend_->takeStandardError().toStdString();
        EXPECT_NE(stderrText.find(said), std::string::npos) << stderrText;
    }

    std::unique_ptr<BackendProcess> backend_;
    std::unique_ptr<BackendCalls> calls_;
};

struct Claim {
    const char* name;
    QSize coded, container;
};

void PrintTo(const Claim& c, std::ostream* out) { *out << c.name; }

class HugeClaimTest : public UploadLimitsTest, public testing::WithParamInterface<Claim> {};

TEST_P(HugeClaimTest, IsRefusedWithoutTakingItsMemory) {
    start();
    // A real video first, so that what any check takes is taken before the measure.
    ASSERT_EQ(uploadVideo(fileBytes(kFaceVideo)).code(), "00");
    const double before = peakMiB();
    ASSERT_GT(before, 0);

    const Answer answer = uploadVideo(craftedH264Mp4(GetParam().coded, GetParam().container));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.code(), "KYC-04");
    EXPECT_EQ(answer.body.value("message", ""), kSideRefused);
    // One picture of 16000 x 8000 alone would be 183 MiB.
    EXPECT_LT(peakMiB() - before, 64) << "the back end's peak memory rose";
    const QString said = QString::fromUtf8(backend_->takeStandardError());
    EXPECT_TRUE(said.contains("liveness video refused: 16000x8000 is larger than 1920x1920")) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Claims, HugeClaimTest,
    testing::Values(Claim{"InTheTrackAndTheStream", {16000, 8000}, {16000, 8000}},
                    Claim{"InTheStreamOnly", {16000, 8000}, {640, 480}}),
    [](const testing::TestParamInfo<Claim>& info) { return std::string(info.param.name); });

TEST_F(UploadLimitsTest, EightHugeClaimsAtOnceLeaveNoMemoryBehind) {
    start();
    ASSERT_EQ(uploadVideo(fileBytes(kFaceVideo)).code(), "00");
    const double peakBefore = peakMiB(), residentBefore = residentMiB();

    const QByteArray huge = craftedH264Mp4({16000, 8000}, {16000, 8000});
    for (const Answer& answer : calls_->uploadAtOnce(8, kLiveness, huge, "liveness.mp4", "file/mp4"))
        EXPECT_EQ(answer.code(), "KYC-04");
    EXPECT_LT(peakMiB() - peakBefore, 100);
    EXPECT_LT(residentMiB() - residentBefore, 64) << "memory kept after the checks";
}

TEST_F(UploadLimitsTest, FFmpegSaysNothingOfABrokenVideo) {
    start();
    backend_->takeStandardError();
    // Small enough to be decoded, but its picture data is junk.
    uploadVideo(craftedH264Mp4({64, 64}, {64, 64}));
    const QStringList lines = QString::fromUtf8(backend_->takeStandardError()).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) EXPECT_TRUE(line.startsWith("ekyc_backend: ")) << line.toStdString();
    EXPECT_LE(lines.size(), 1);
}

struct Limit {
    const char* name;
    QStringList arguments;
    int videoBytes;       // the face video's bytes sent, 0 for all of them
    int httpStatus;
    const char* code;  // of the answer, when it is one
    const char* said;  // on the back end's standard error
};

void PrintTo(const Limit& l, std::ostream* out) { *out << l.name; }

class LimitSettingTest : public UploadLimitsTest, public testing::WithParamInterface<Limit> {};

TEST_P(LimitSettingTest, DecidesOverTheFaceVideo) {
    const Limit& limit = GetParam();
    start(limit.arguments);
    QByteArray video = fileBytes(kFaceVideo);
    ASSERT_GT(video.size(), 300'000);
    if (limit.videoBytes > 0) video.truncate(limit.videoBytes);
    const Answer answer = uploadVideo(video);
    EXPECT_EQ(answer.status, limit.httpStatus);
    if (limit.httpStatus == 200) {
        EXPECT_EQ(answer.code(), limit.code);
    }
    const std::string said = backend_->takeStandardError().toStdString();
    EXPECT_NE(said.find(limit.said), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LimitSettingTest,
    testing::Values(Limit{"DefaultsTakeIt", {}, 0, 200, "00", ""},
                    Limit{"SideAboveItsHeight", {"--max-video-side", "1280"}, 0, 200, "00", ""},
                    Limit{"SideBelowItsHeight", {"--max-video-side", "1000"}, 0, 200, "KYC-04",
                          "refused: 720x1280 is larger than 1000x1000"},
                    // Within what the server reads for a form, over what a file may have.
                    Limit{"OneByteOver", {"--max-upload-bytes", "300000"}, 300'001, 200, "KYC-04",
                          "refused: larger than 300000 bytes"},
                    // Refused while it is read, with the same envelope.
                    Limit{"FarOverIsNotEvenRead", {"--max-upload-bytes", "100000"}, 0, 200, "KYC-04", ""}),
    [](const testing::TestParamInfo<Limit>& info) { return std::string(info.param.name); });

// Files that an honest recorder never makes, each checked within a fixed memory bound: many picture
// streams (400 of 1920 x 1920 took 4 GB when each was decoded), or pictures that never come out, of
// which only a bounded number is decoded (each 1920 x 1920 one costs a full decoding).
struct Crafted {
    const char* name;
    QSize size;
    int streams, pictures;
    bool startsWithKey;
    const char* code;
    const char* said;  // on the back end's standard error
};

void PrintTo(const Crafted& c, std::ostream* out) { *out << c.name; }

class CraftedFileTest : public UploadLimitsTest, public testing::WithParamInterface<Crafted> {};

TEST_P(CraftedFileTest, IsCheckedWithinAFixedBound) {
    const Crafted& crafted = GetParam();
    expectCheckedWithinABound(
        craftedH264Mp4(crafted.size, crafted.size, crafted.streams, crafted.pictures, crafted.startsWithKey),
        crafted.code, crafted.said);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CraftedFileTest,
    testing::Values(Crafted{"FourHundredStreams", {1920, 1920}, 400, 1, true, "KYC-03", "refused: 400 streams, more than 4"},
                    // Within the stream limit: one of them is decoded, and its first picture passes.
                    Crafted{"FourStreams", {1920, 1920}, 4, 1, true, "00", ""},
                    Crafted{"LargePicturesThatNeverComeOut", {1920, 1920}, 1, 300, false, "KYC-03",
                            "refused: no picture within 8 pictures of 1920x1920 decoded"},
                    Crafted{"SmallPicturesThatNeverComeOut", {64, 64}, 1, 300, false, "KYC-03",
                            "refused: no picture within the first 32 packets"}),
    [](const testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

// Files of a few kilobytes whose boxes declare what FFmpeg allocates for while it opens them (20
// million samples took 459 MB there, 2 s), each refused from its own boxes first; and honest files of
// the same shapes, which pass.
struct Declaring {
    const char* name;
    QByteArray (*make)();
    const char* code;
    const char* said;  // on the back end's standard error
};

void PrintTo(const Declaring& d, std::ostream* out) { *out << d.name; }

class DeclaringFileTest : public UploadLimitsTest, public testing::WithParamInterface<Declaring> {};

TEST_P(DeclaringFileTest, IsRefusedFromItsBoxes) {
    const Declaring& declaring = GetParam();
    expectCheckedWithinABound(declaring.make(), declaring.code, declaring.said);
}

QByteArray smallRecording(int streams = 1, int pictures = 1) {
    return craftedH264Mp4({64, 64}, {64, 64}, streams, pictures, true);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeclaringFileTest,
    testing::Values(
        Declaring{"SamplesInSizesAndChunks", [] { return declaringSamples(smallRecording(), 20'000'000); }, "KYC-03",
                  "refused: track 1 declares 20000000 samples, more than 7200"},
        // Refused for its streams before any of their samples is counted.
        Declaring{"SixStreamsOfThreeMillionSamples", [] { return declaringSamples(smallRecording(6), 3'000'000); },
                  "KYC-03", "refused: 6 streams, more than 4"},
        Declaring{"FourStreamsOfThreeMillionSamples", [] { return declaringSamples(smallRecording(4), 3'000'000); },
                  "KYC-03", "refused: track 1 declares 3000000 samples, more than 7200"},
        Declaring{"SamplesInFragments",
                  [] { return declaringFragmentSamples(craftedFragmentedH264Mp4({64, 64}, 1), 20'000'000); }, "KYC-03",
                  "refused: track 1 declares 20000000 samples, more than 7200"},
        Declaring{"CompressedMovie", [] { return withCompressedMovie(smallRecording(), 0); }, "KYC-03",
                  "refused: box 'cmov' has no place in a recording"},
        Declaring{"ChapterReferences", [] { return withChapterReferences(smallRecording(2, 300), 20'000); }, "KYC-03",
                  "refused: box 'chap' has no place in a recording"},
        Declaring{"EditsOverManySamples", [] { return withEdits(smallRecording(1, 300), 20'000); }, "KYC-03",
                  "refused: track 1 declares 20000 edits, more than 4"},
        Declaring{"ManyMetadataKeys", [] { return withMetadataKeys(smallRecording(), 5'000); }, "KYC-03",
                  "refused: 5000 metadata keys, more than 64"},
        Declaring{"LongTitle", [] { return withLongTitle(smallRecording(), 5'000'000); }, "KYC-03",
                  "bytes besides the media data, more than 4194304"},
        Declaring{"ManyEmptyBoxes", [] { return withEmptyBoxes(smallRecording(), 100'000); }, "KYC-03",
                  "refused: more than 65536 boxes"},
        Declaring{"SyncGroupsWithoutBytes", [] { return withEmptySyncGroups(smallRecording(), 200'000'000); }, "KYC-03",
                  "refused: box 'sgpd' declares 200000000 entries in 0 bytes"},
        // FFmpeg makes a stream of a cover picture too: one more than four is refused as it opens the file.
        Declaring{"CoverPictureBesideFourTracks", [] { return withCoverPicture(smallRecording(4)); }, "KYC-03",
                  "refused: not a readable MP4 file"},
        // An index FFmpeg reads only when asked, wherever the file's last bytes say it lies (here seven
        // megabytes of 700,000 entries, within media data): the check does not ask.
        Declaring{"FragmentIndexInTheMediaData",
                  [] { return withFragmentIndexAtTheEnd(craftedFragmentedH264Mp4({64, 64}, 30), 700'000); }, "00", ""},
        Declaring{"FragmentedRecording", [] { return craftedFragmentedH264Mp4({64, 64}, 30); }, "00", ""},
        Declaring{"RecordingWithACoverPicture", [] { return withCoverPicture(smallRecording()); }, "00", ""},
        Declaring{"RecordingWithAnEdit", [] { return withEdits(smallRecording(1, 30), 1); }, "00", ""},
        Declaring{"RecordingWithMetadataKeys", [] { return withMetadataKeys(smallRecording(), 5); }, "00", ""}),
    [](const testing::TestParamInfo<Declaring>& info) { return std::string(info.param.name); });

// While liveness videos are checked, the calls of other customers are answered: as many checks as run
// at once are held where they start, and a province list must come back while they still wait there.
TEST_F(UploadLimitsTest, OtherCallsAreAnsweredWhileVideosAreChecked) {
    start();
    const QByteArray video = fileBytes(kFaceVideo);
    backend_->holdVideoChecks(true);

    PendingAnswers checks = calls_->startUploads(2, kLiveness, video, "liveness.mp4", "file/mp4");
    ASSERT_TRUE(waitUntil([&] { return backend_->videoChecksWaiting() == 2; }, std::chrono::seconds(60)))
        << "the two checks did not both start: " << backend_->videoChecksWaiting() << " wait";

    const Answer provinces = BackendCalls(backend_->httpBase()).get("user-api/static/province/find-all?hasBranch=true");
    EXPECT_EQ(provinces.status, 200);
    EXPECT_EQ(provinces.body.value("status", ""), "SUCCESS");
    // Asked after the answer came: the two were still waiting, and neither has answered.
    EXPECT_EQ(backend_->videoChecksWaiting(), 2);
    EXPECT_EQ(checks.finished(), 0);

    backend_->holdVideoChecks(false);
    for (const Answer& answer : checks.wait()) EXPECT_EQ(answer.code(), "00") << answer.body.dump();
}

// Two videos are checked at once at most: while two checks are held where they start, a third upload
// gets no place and is answered that the system is busy; the two pass once let go.
TEST_F(UploadLimitsTest, AThirdVideoAtOnceIsAnsweredBusy) {
    start();
    const QByteArray video = fileBytes(kFaceVideo);
    backend_->holdVideoChecks(true);
    PendingAnswers checks = calls_->startUploads(2, kLiveness, video, "liveness.mp4", "file/mp4");
    ASSERT_TRUE(waitUntil([&] { return backend_->videoChecksWaiting() == 2; }, std::chrono::seconds(60)))
        << "the two checks did not both start: " << backend_->videoChecksWaiting() << " wait";
    backend_->takeStandardError();

    PendingAnswers third = calls_->startUploads(1, kLiveness, video, "liveness.mp4", "file/mp4");
    // Either it is answered, or it starts a third check, which waits where it starts.
    ASSERT_TRUE(waitUntil([&] { return third.finished() == 1 || backend_->videoChecksWaiting() > 2; },
                          std::chrono::seconds(60)));
    const int waiting = backend_->videoChecksWaiting();
    backend_->holdVideoChecks(false);
    EXPECT_EQ(waiting, 2) << "a third check started";

    const Answer busy = third.wait().front();
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.code(), "SYS-503") << busy.body.dump();
    EXPECT_EQ(busy.body.value("message", ""), "Hệ thống đang bận, vui lòng thử lại sau");
    const std::string said = backend_->takeStandardError().toStdString();
    EXPECT_NE(said.find("liveness video not checked: busy with 2 others"), std::string::npos) << said;
    for (const Answer& answer : checks.wait()) EXPECT_EQ(answer.code(), "00") << answer.body.dump();
}

}  // namespace
}  // namespace ekyc::test
