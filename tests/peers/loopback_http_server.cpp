/*
 * Serves HTTP on loopback for tests, with the replies chosen by a handler. Bytes from a socket
 * gather in that socket's buffer until the header block and the announced body are complete; then
 * the request is recorded, the handler decides, and the socket is answered, held or aborted. All
 * of this hangs on Qt signals, so the owning thread has to run its event loop while a client
 * waits. A reply closes its connection, so clients connect anew for the next request.
 */
#include "tests/peers/loopback_http_server.h"

#include <QTcpSocket>

namespace orv::test {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // An unlisted code still gives a complete status line: 307 becomes "HTTP/1.1 307 Status".
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(int status,
                                                                const QByteArray &body) {
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::hold() {
    Response response;
    response.kind = Kind::Hold;
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::drop() {
    Response response;
    response.kind = Kind::Drop;
    return response;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Done here while m_buffers still exists: abort() emits disconnected, and that handler removes
    // the socket's buffer.
    closeHeld();
}

bool LoopbackHttpServer::listen() {
    // Port 0 lets the system choose, so port() and url() are only useful after this has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::port() const {
    return m_server.serverPort();
}

QUrl LoopbackHttpServer::url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::closeHeld() {
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_held)) {
        // Null when the client hung up first and the socket has since been deleted.
        if (socket)
            socket->abort();
    }
    m_held.clear();
}

void LoopbackHttpServer::onNewConnection() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Buffers are keyed by socket address; a stale entry could be picked up by a later
            // socket at the same address.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes. value() yields an
    // empty method or path for a malformed request line instead of reading out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without Content-Length the body counts as empty. With headerEnd 50, 60 bytes buffered and
    // length 10, only 60 - 54 = 6 body bytes are in, so the next readyRead tries again from the
    // start.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() - (headerEnd + 4) < length)
        return; // the body is still arriving
    request.body = buffer.mid(headerEnd + 4, length);
    // The last use of this reference: an abort() below removes the entry from m_buffers.
    buffer.clear();
    // Recorded before the handler runs, so held and dropped requests count in requests() too.
    m_requests.append(request);

    const Response response = m_handler ? m_handler(request) : Response::json(404, "{}");
    switch (response.kind) {
    case Response::Kind::Hold:
        m_held.append(socket);
        return;
    case Response::Kind::Drop:
        socket->abort();
        return;
    case Response::Kind::Reply:
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &header : response.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    // Closes only after the pending bytes are written, whereas abort() would discard them.
    socket->disconnectFromHost();
}

} // namespace orv::test
