/*
 * Serves the files table over plain TCP on the loopback address. Each accepted socket gets its own
 * growing byte buffer, and once a full request head has arrived it is recorded in requests, its
 * path is looked up and one response is written before the socket is closed. Sockets and buffers
 * belong to the server object, so they end with it.
 */
#include "support/LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer() : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which serverPort() reports afterwards.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            s->setParent(this);
            auto *buffer = new QByteArray;
            // The buffer has no Qt parent, so it is freed when its socket is destroyed.
            connect(s, &QObject::destroyed, this, [buffer] { delete buffer; });
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                buffer->append(s->readAll());
                // Data may arrive in pieces, so nothing is answered until the blank line that ends
                // the head is in.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                // The +4 drops the separator as well; any request body stays in the buffer.
                buffer->remove(0, end + 4);
                requests.append(head);
                // For a request line "GET /a.inf HTTP/1.1" the second space-separated part,
                // "/a.inf", is the path; a line without a second part looks up an empty path.
                const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
                const QString path = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
                const auto it = files.constFind(path);
                const Response r = it != files.constEnd() ? *it : Response{404, "not found"};
                // A silent response leaves the socket open and unanswered, so the client has to
                // time out.
                if (r.Silent)
                    return;
                // A ClaimedLength above the body's size makes the body look cut short, e.g. 100
                // claimed with 10 bytes sent.
                const qint64 length = r.ClaimedLength >= 0 ? r.ClaimedLength : r.Body.size();
                s->write("HTTP/1.1 " + QByteArray::number(r.Status) + (r.Status == 200 ? " OK" : " Error") +
                         "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + r.Body);
                // This keeps the promise of Connection: close; Qt closes only after the pending
                // write is sent.
                s->disconnectFromHost();
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QString LocalHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}
