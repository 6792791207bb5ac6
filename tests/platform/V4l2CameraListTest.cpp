// The machine's cameras read from a folder of video nodes: which entries count, in which order, under
// which name, and what a node or a folder that cannot be read gives. Real nodes cannot be made here, so
// the nodes of a test folder are pipes and links, and a stand-in answers the capability query for them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

#include "platform/V4l2CameraList.h"

using namespace ekyc;

namespace {

// A webcam: its capture node and its metadata node share the device's capabilities.
constexpr quint32 kWebcam = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING |
                            V4L2_CAP_EXT_PIX_FORMAT | V4L2_CAP_DEVICE_CAPS;
constexpr V4l2NodeCapabilities kWebcamCapture{kWebcam,
                                              V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT};
constexpr V4l2NodeCapabilities kWebcamMetadata{kWebcam,
                                               V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT};

class NodeFolder : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }
    QString folder() const { return folder_.path(); }

    void pipe(const QString& name, mode_t mode = 0600) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), mode), 0) << name.toStdString();
    }
    void link(const QString& name, const QString& target) {
        ASSERT_TRUE(QFile::link(target, path(name))) << name.toStdString();
    }
    void plainFile(const QString& name) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void subfolder(const QString& name) { ASSERT_TRUE(QDir(folder()).mkdir(name)); }

    QStringList names(const std::vector<CameraDescription>& cameras) const {
        QStringList names;
        for (const CameraDescription& camera : cameras) names << camera.name;
        return names;
    }

private:
    QTemporaryDir folder_;
};

TEST_F(NodeFolder, DeviceEntriesNamedVideoAreCamerasInNameOrderNamedByTheirPath) {
    for (const char* name : {"video10", "video2", "video1", "video-usb", "Video3", "radio0", "video6", "video9"})
        pipe(name);
    link("video7", "/dev/null");
    link("video8", path("gone"));
    plainFile("video0");
    subfolder("video5");

    // The stand-in takes every node it is asked about for a webcam's capture node, but for these.
    const std::map<QString, std::optional<V4l2NodeCapabilities>> answers = {
        {path("video6"), kWebcamMetadata},
        {path("video8"), std::nullopt},  // the link leads nowhere
        {path("video9"), std::nullopt},  // not to be opened by this user
    };
    QStringList asked;
    const V4l2CameraList list(folder(), [&](const QByteArray& node) {
        asked << QString::fromUtf8(node);
        const auto answer = answers.find(QString::fromUtf8(node));
        return answer == answers.end() ? std::optional(kWebcamCapture) : answer->second;
    });
    const std::vector<CameraDescription> cameras = list.cameras();

    EXPECT_EQ(names(cameras), (QStringList{path("video-usb"), path("video1"), path("video10"), path("video2"),
                                           path("video7")}));
    for (const CameraDescription& camera : cameras) {
        EXPECT_EQ(camera.lensDirection, CameraLensDirection::external) << camera.name.toStdString();
        EXPECT_EQ(camera.sensorOrientation, 0) << camera.name.toStdString();
    }
    // Plain files, folders and other names are not even opened.
    for (const char* name : {"video0", "video5", "Video3", "radio0"})
        EXPECT_FALSE(asked.contains(path(name))) << name;
}

TEST(V4l2Capabilities, ACameraCapturesVideoWithStreamingAndIsNoMetadataNode) {
    struct Case {
        const char* what;
        V4l2NodeCapabilities capabilities;
        bool camera;
    };
    const Case cases[] = {
        {"a webcam's capture node", kWebcamCapture, true},
        {"a webcam's metadata node", kWebcamMetadata, false},
        {"a driver that gives no node capabilities", {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, 0}, true},
        {"capture through read() only", {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE, 0}, false},
        {"multi-planar capture only", {V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING, 0}, false},
        {"a video output", {V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING, 0}, false},
        {"a memory-to-memory codec",
         {V4L2_CAP_VIDEO_M2M | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS, V4L2_CAP_VIDEO_M2M | V4L2_CAP_STREAMING},
         false},
        {"a radio tuner", {V4L2_CAP_TUNER | V4L2_CAP_RADIO, 0}, false},
        {"nothing", {0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(V4l2CameraList::isCamera(c.capabilities), c.camera) << c.what;
}

TEST_F(NodeFolder, NodesThatAreNoVideoDevicesAnswerNothingAndNeverHang) {
    pipe("video0");             // a pipe with no writer: a blocking open would wait for ever
    pipe("video1", 0);          // not to be opened by anyone but root
    link("video2", "/dev/null");
    link("video3", path("gone"));
    plainFile("video4");
    subfolder("video5");
    for (const char* name : {"video0", "video1", "video2", "video3", "video4", "video5", "video6"})
        EXPECT_FALSE(V4l2CameraList::queryNode(QFile::encodeName(path(name))).has_value()) << name;
    EXPECT_TRUE(V4l2CameraList(folder()).cameras().empty());
}

TEST_F(NodeFolder, AFolderThatCannotBeReadIsAnErrorAndAnEmptyOneNoCameras) {
    EXPECT_TRUE(V4l2CameraList(folder()).cameras().empty());
    plainFile("not-a-folder");
    for (const QString& where : {path("missing"), path("not-a-folder")}) {
        try {
            V4l2CameraList(where).cameras();
            ADD_FAILURE() << "no error for " << where.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(where.toStdString()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
