#pragma once
// A second start of the program asks the running copy to come to the front
// instead of ending unseen: the running copy listens on a local socket in
// the user's runtime folder, a later start knocks on it and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace kalvex {

class InstanceActivation : public QObject {
    Q_OBJECT
public:
    explicit InstanceActivation(QString name = defaultName(), QObject* parent = nullptr);

    // The running copy (it holds the single-instance lock, so a socket left
    // by a crashed run is its own to remove). False when it cannot listen.
    bool listen();

    // A later start: true when a running copy took the request.
    static bool requestActivation(const QString& name = defaultName(), int timeoutMs = 1000);

    // Beside the single-instance lock file, so per user.
    static QString defaultName();

signals:
    void activationRequested();

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace kalvex
