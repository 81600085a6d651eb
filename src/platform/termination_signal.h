#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread, so
// the program can close its window the ordinary way (writing its options)
// when the session or a user asks it to stop. Does nothing on Windows.

#include <QObject>

namespace kalvex {

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void terminationRequested();

private:
    void onReadable();
};

}  // namespace kalvex
