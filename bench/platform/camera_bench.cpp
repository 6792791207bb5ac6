// Per-frame cost of handing a 1280 x 720 camera frame to the image stream, against a plain copy of
// the same bytes (the memory-bandwidth floor): the virtual camera filling a pooled frame from the
// picture it films, and the Qt Multimedia backend mapping a QVideoFrame. Goal: within 2x of the floor.
// One core; the receiver holds the latest frame, as a capture screen does.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sched.h>
#include <vector>

#include "platform/CameraFrames.h"
#include "platform/QtFrameMapper.h"
#include "platform/virtual_camera/FrameSource.h"

using namespace ekyc;

namespace {

constexpr QSize kSize(1280, 720);

// Median milliseconds of one call, over at least `minRuns` calls and `minSeconds`.
double medianMs(const std::function<void()>& call, int minRuns = 50, double minSeconds = 1.0) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 5; ++i) call();  // warm-up: pools filled, pages touched
    std::vector<double> samples;
    const auto start = Clock::now();
    while (static_cast<int>(samples.size()) < minRuns ||
           std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
        const auto t0 = Clock::now();
        call();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (samples.size() >= 5000) break;
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A plain copy of `bytes` bytes between two buffers used over and over.
double floorMs(std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    return medianMs([&] {
        std::memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");
    });
}

void row(const char* name, std::size_t bytes, double ms, double floor, bool hasGoal = true) {
    std::printf("  %-44s %6.3f ms  %5.2f MB  floor %6.3f ms  ratio %5.2f%s\n", name, ms, bytes / 1e6, floor, ms / floor,
                hasGoal ? " (goal <= 2)" : " (a pixel conversion; no goal)");
}

QImage scene() {
    QImage image(kSize, QImage::Format_RGBA8888);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(124, 88, 62));
    painter.fillRect(QRect(300, 200, 680, 320), QColor(20, 40, 230));
    return image;
}

void virtualCamera() {
    std::printf("Virtual camera, a still picture filmed at %dx%d:\n", kSize.width(), kSize.height());
    for (const auto format : {sdk::ImageFormatGroup::yuv420, sdk::ImageFormatGroup::bgra8888}) {
        PictureSource source(scene());
        const FrameLayout layout{format, kSize};
        FramePool pool;
        CameraFrame held;
        const double ms = medianMs([&] {
            std::shared_ptr<sdk::CameraImage> frame = pool.acquire();
            source.next(layout, *frame);
            held = frame;  // the screen keeps the latest frame
        });
        const std::size_t bytes = frameBytes(*held);
        row(format == sdk::ImageFormatGroup::yuv420 ? "YUV 4:2:0, Android planes" : "BGRA", bytes, ms, floorMs(bytes));
    }
}

QVideoFrame videoFrame(QVideoFrameFormat::PixelFormat format) {
    QVideoFrame frame(QVideoFrameFormat(kSize, format));
    frame.map(QVideoFrame::WriteOnly);
    for (int p = 0; p < frame.planeCount(); ++p)
        for (int i = 0; i < frame.mappedBytes(p); ++i) frame.bits(p)[i] = static_cast<uchar>(i * 31 + p);
    frame.unmap();
    return frame;
}

std::size_t mappedBytes(QVideoFrame frame) {
    frame.map(QVideoFrame::ReadOnly);
    std::size_t bytes = 0;
    for (int p = 0; p < frame.planeCount(); ++p) bytes += static_cast<std::size_t>(frame.mappedBytes(p));
    frame.unmap();
    return bytes;
}

void qtMapping() {
    std::printf("Qt Multimedia frames mapped into camera frames, %dx%d (floor: a copy of the Qt frame's bytes):\n",
                kSize.width(), kSize.height());
    struct Case {
        const char* name;
        QVideoFrameFormat::PixelFormat format;
        sdk::ImageFormatGroup target;
        bool copies = true;
    };
    const Case cases[] = {
        {"NV12 to YUV 4:2:0 (plane copies)", QVideoFrameFormat::Format_NV12, sdk::ImageFormatGroup::yuv420},
        {"YUV420P to YUV 4:2:0 (plane copies)", QVideoFrameFormat::Format_YUV420P, sdk::ImageFormatGroup::yuv420},
        {"BGRA to BGRA (plane copy)", QVideoFrameFormat::Format_BGRA8888, sdk::ImageFormatGroup::bgra8888},
        {"YUYV to YUV 4:2:0 (converted)", QVideoFrameFormat::Format_YUYV, sdk::ImageFormatGroup::yuv420, false},
    };
    for (const Case& c : cases) {
        const QVideoFrame frame = videoFrame(c.format);
        QtFrameMapper mapper(c.target);
        CameraFrame held;
        const double ms = medianMs([&] { held = mapper.map(frame); });
        const std::size_t bytes = mappedBytes(frame);
        row(c.name, bytes, ms, floorMs(bytes), c.copies);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);
    virtualCamera();
    qtMapping();
    return 0;
}
