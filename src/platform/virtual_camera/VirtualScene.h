#pragma once
#include <QObject>
#include <QStringList>
#include <memory>

namespace ekyc {

// What is held up in front of the virtual cameras: one of a list of pictures and videos, the next
// one on request. Every open virtual camera films the same one.
class VirtualScene : public QObject {
    Q_OBJECT
public:
    explicit VirtualScene(QStringList sources);
    // A comma-separated list of folders and files, played in that order: a folder gives its pictures
    // and videos in name order; something listed twice plays at its first place only. Throws
    // std::runtime_error for an entry that is missing or has nothing to play.
    static std::shared_ptr<VirtualScene> fromPath(const QString& paths);

    const QStringList& sources() const { return sources_; }
    int index() const { return index_; }
    QString current() const { return sources_.value(index_); }

    // Out of range wraps around.
    void show(int index);
    void showNext() { show(index_ + 1); }

signals:
    void changed(const QString& source);

private:
    QStringList sources_;
    int index_ = 0;
};

}  // namespace ekyc
