#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "platform/core/stream.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

struct TextStyle;

// The frame of the platform operator's pages: a teal title bar, the content
// and the "quadro" bottom bar. The content is the page's own only while the
// signed-in user is the administrator (followed at every change of the
// user's record); anyone else sees only the reserved-section text.
class PaginaGestore : public QWidget {
    Q_OBJECT
public:
    PaginaGestore(const QString &titolo, bool scorrevole, QWidget *parent);
    ~PaginaGestore() override;

    bool amministratore() const { return m_amministratore.value_or(false); }

protected:
    // Called by the derived constructor once it is complete.
    void avviaGestore();
    // The administrator arrived: open the reads and draw.
    virtual void entra() = 0;
    // Someone else took the page: drop every read and pending state.
    virtual void esci() {}
    // Replaces what the page shows under its title.
    void mostra(QWidget *contenuto);
    QWidget *contenuto() const { return m_contenuto; }

private:
    void valuta(bool amministratore);

    bool m_scorrevole;
    QVBoxLayout *m_posto = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_contenuto = nullptr;
    std::optional<bool> m_amministratore;
    core::Subscription m_utente;
};

// A white card with a thin border, rounded, with a vertical layout (margin 14).
class CardGestore : public RiquadroNav {
    Q_OBJECT
public:
    explicit CardGestore(QWidget *parent, std::optional<QColor> bordo = std::nullopt);
    QVBoxLayout *colonna() const { return m_colonna; }

private:
    QVBoxLayout *m_colonna = nullptr;
};

// A wrapped label in a style; `nome` becomes its objectName when given.
QLabel *testoGestore(const QString &testo, const TextStyle &stile, QWidget *parent,
                     const QString &nome = {});
// A small secondary-coloured wrapped label.
QLabel *notaGestore(const QString &testo, QWidget *parent, const QString &nome = {});
// A chip: teal on pale teal when active, secondary text on #F3F0E8 otherwise.
QWidget *chipGestore(const QString &testo, bool attivo, QWidget *parent, const QString &nome = {});
// A warning box: icon and text in `colore` on that colour at 12 %.
QWidget *avvisoGestore(const QString &testo, QColor colore, QWidget *parent,
                       const QString &nome = {});
// The main action button of these pages (teal, white label, full width
// unless not `pieno`), faded while disabled.
FFButtonWidget *bottoneGestore(const QString &testo, AsyncAction azione, QWidget *parent,
                               const QString &nome, bool pieno = true);
// A painted switch showing `valore`; a click calls `cambia` with the other
// value and leaves the switch as it was (the caller draws the new state).
QWidget *interruttoreGestore(bool valore, bool abilitato, std::function<void(bool)> cambia,
                             QWidget *parent, const QString &nome);
// A progress circle, centred in a row.
QWidget *attesaGestore(QWidget *parent, const QString &nome = QStringLiteral("attesa"));

} // namespace orv
