/*
 * Installs its own Qt message handler while an object lives and stores each message's text for a
 * test to search. Qt takes a plain function pointer, so the handler finds the object through one
 * static pointer, which holds a single capture at a time.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orv::test {

// Collects the console lines printed while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() {
        m_previous = qInstallMessageHandler(&ConsoleCapture::handler);
        current() = this;
    }
    ~ConsoleCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    // Counts lines, not occurrences: a line holding the part twice adds 1.
    int count(const QString &part) const {
        int n = 0;
        for (const QString &line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    bool contains(const QString &part) const { return count(part) > 0; }
    QStringList linesStartingWith(const QString &prefix) const {
        QStringList out;
        for (const QString &line : m_lines) {
            if (line.startsWith(prefix))
                out.append(line);
        }
        return out;
    }

private:
    static ConsoleCapture *&current() {
        static ConsoleCapture *capture = nullptr;
        return capture;
    }
    // Drops the message type and does not call the previous handler, so captured messages are not
    // printed.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) {
        if (current())
            current()->m_lines << message;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace orv::test
