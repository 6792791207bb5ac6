#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the way closing it does: the event loop is asked to stop,
// so destructors run and the module's temporary folder goes with the photos in it. The handler only
// writes the signal's number to a pipe that the event loop watches. A second signal of the same kind
// ends the program at once.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
