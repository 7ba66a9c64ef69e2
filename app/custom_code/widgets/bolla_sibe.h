#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace orv {

class RiquadroNav;

// One message of a conversation with the assistant ("bolla_riga"): the
// user's on the right in yellow, plain selectable text; the assistant's on
// the left after its avatar, white with a thin border, its text rendered as
// Markdown, with a copy button ("copia_risposta"). At most 78% of the row.
class BollaSibe : public QWidget {
    Q_OBJECT
public:
    BollaSibe(const QString &testo, const QString &ora, bool utente, QWidget *parent = nullptr);

    // The assistant's avatar: a teal circle of 32 with a white star.
    static QWidget *avatar(QWidget *parent = nullptr);

    bool utente() const { return m_utente; }
    QString testo() const { return m_testo; }
    RiquadroNav *corpo() const { return m_corpo; }
    // The widget that shows the text (a QLabel or a ui::MarkdownView).
    QWidget *vistaTesto() const { return m_vista; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void copia();

    QString m_testo;
    bool m_utente;
    QWidget *m_colonna = nullptr;
    RiquadroNav *m_corpo = nullptr;
    QWidget *m_vista = nullptr;
};

} // namespace orv
