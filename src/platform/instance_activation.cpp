/*
 * Lets a later start of the program wake the running one through a local socket: the running copy
 * listens and emits activationRequested for each connection, and requestActivation connects,
 * writes one line and disconnects. The line is never read; the connection alone is the request.
 */
#include "platform/instance_activation.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/single_instance.h"

namespace kalvex {

InstanceActivation::InstanceActivation(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

bool InstanceActivation::listen() {
    // A second call makes no new server; it reports whether the first one listens.
    if (server_) return server_->isListening();
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Removes a socket left behind so that listen does not fail on the name.
    QLocalServer::removeServer(name_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Each socket is closed at once and deleted when its disconnection arrives.
            socket->disconnectFromServer();
            emit activationRequested();
        }
    });
    return server_->listen(name_);
}

bool InstanceActivation::requestActivation(const QString& name, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    // False when no running copy answers within the timeout; the write is not checked.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write("raise\n");
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

QString InstanceActivation::defaultName() {
    QString path = SingleInstance::defaultLockPath();
    if (path.endsWith(QLatin1String(".lock"))) path.chop(5);
    return path + QLatin1String(".socket");
}

}  // namespace kalvex
