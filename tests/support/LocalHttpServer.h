#pragma once

// A small HTTP/1.1 server on 127.0.0.1, on a free port, for the lifetime of the object. It
// answers GET requests from a table of paths and keeps every request it got, headers included:
//
//   LocalHttpServer server;
//   server.files["/gvq/update/gvq_update_2.inf"] = {200, "version=1.2\n"};
//   UpdateSettings().Server = server.url();
//
// A path not in the table gets 404. A response may lie about its length (cut short) or never
// come (the client's timeout must end the wait).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;

class LocalHttpServer : public QObject {
public:
    struct Response {
        int Status = 200;
        QByteArray Body;
        qint64 ClaimedLength = -1; // Content-Length to send when not the body's size
        bool Silent = false;       // read the request, answer nothing
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    QString url() const; // "http://127.0.0.1:<port>"
    quint16 port() const;

    QHash<QString, Response> files;
    QList<QByteArray> requests; // each request's head as received

private:
    QTcpServer *m_server;
};
