/*
 * Takes over Qt's process-wide message handler for as long as the object lives and keeps each
 * message's text for a test to query. The static handler finds the object through one shared
 * pointer, so one capture should be alive at a time.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace orv::test {

// Collects console lines while alive.
class WarningCapture {
public:
    WarningCapture() {
        m_previous = qInstallMessageHandler(&WarningCapture::handler);
        current() = this;
    }
    ~WarningCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &part) const {
        for (const QString &line : m_lines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

private:
    static WarningCapture *&current() {
        static WarningCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) {
        // Null between the handler's installation and the pointer's setting; a message then is
        // dropped.
        if (current())
            current()->m_lines << message;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace orv::test
