#pragma once

#include "platform/desktop/file_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace orv::desktop {

// Makes a widget accept files dropped on it from the desktop. Only local files
// with one of the extensions count; a drag that carries none is refused.
// Lives as long as the widget (it is the widget's child).
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    explicit FileDropTarget(QWidget *target, QStringList extensions = {});

    QWidget *target() const { return m_target; }
    // Reads the acceptable files among `urls` and announces them as a drop
    // would; also the entry point for tests.
    void deliver(const QList<QUrl> &urls);

Q_SIGNALS:
    // A drag with acceptable files entered (true) or left / was dropped (false).
    void hoverChanged(bool hovering);
    void filesDropped(const QList<orv::desktop::PickedFile> &files);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QUrl> acceptable(const QList<QUrl> &urls) const;
    void setHovering(bool hovering);

    QPointer<QWidget> m_target;
    QStringList m_extensions;
    bool m_hovering = false;
};

} // namespace orv::desktop
