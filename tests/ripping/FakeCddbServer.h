#pragma once
// A CDDB server of the tests' making on 127.0.0.1, for the lookup tests of the client and of the
// ripper window.
#include <sys/socket.h>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace songdeck::test {

// A CDDB server of the test's making: it greets with Banner and answers every received line with
// what Respond returns (nothing when it returns an empty text). Lines it received are kept.
class FakeCddbServer {
public:
    QByteArray Banner = "201 fake CDDBP server v1.5PL0 ready at Mon Jan 1 00:00:00 2024\r\n";
    std::function<QByteArray(const QByteArray& line)> Respond;
    // When it returns true for a line, the connection is reset (not closed) right after the reply.
    std::function<bool(const QByteArray& line)> ResetAfter;
    QList<QByteArray> Received;

    FakeCddbServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    while (s->canReadLine()) {
                        const QByteArray line = s->readLine().trimmed();
                        Received.append(line);
                        const QByteArray reply = Respond ? Respond(line) : QByteArray();
                        if (!reply.isEmpty())
                            s->write(reply);
                        if (ResetAfter && ResetAfter(line)) {
                            s->flush();
                            const linger now{1, 0};  // a close that sends RST
                            ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
                            s->abort();
                            return;
                        }
                        if (line == "quit")
                            s->disconnectFromHost();
                    }
                });
                if (!Banner.isEmpty())
                    s->write(Banner);
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

inline QByteArray Entry(const QByteArray& body)
{
    return "210 rock 0a0b0c03 CD database entry follows\r\n" + body + ".\r\n";
}

// A server that knows the disc under the given reply to "cddb query" and this entry.
inline std::function<QByteArray(const QByteArray&)> Knows(const QByteArray& queryReply, const QByteArray& entry)
{
    return [=](const QByteArray& line) -> QByteArray {
        if (line.startsWith("cddb hello"))
            return "200 Hello and welcome clsCDDB@localhost running clsCDDB v0.5.\r\n";
        if (line.startsWith("proto"))
            return "201 OK, CDDB protocol level now: 6\r\n";
        if (line.startsWith("cddb query"))
            return queryReply;
        if (line.startsWith("cddb read"))
            return entry;
        if (line == "quit")
            return "230 Goodbye.\r\n";
        return "500 Unrecognized command.\r\n";
    };
}

}  // namespace songdeck::test
