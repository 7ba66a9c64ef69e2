#pragma once

#include <QString>
#include <QStringList>

namespace orv::desktop {

// Copies text to the desktop's clipboard.
class Clipboard {
public:
    virtual ~Clipboard();
    virtual void setText(const QString &text) = 0;
};

class SystemClipboard : public Clipboard {
public:
    void setText(const QString &text) override;
};

// Records what would have been copied.
class FakeClipboard : public Clipboard {
public:
    void setText(const QString &text) override { m_copied.append(text); }
    const QStringList &copied() const { return m_copied; }
    QString text() const { return m_copied.isEmpty() ? QString() : m_copied.last(); }

private:
    QStringList m_copied;
};

} // namespace orv::desktop
