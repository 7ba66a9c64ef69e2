#pragma once

#include "time_utenti/richieste/logica_ricerca_richieste.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace orv {

// The search bar of the requests page: the text field "cerca_testo" and the
// pills "pillola_tutte", "pillola_ferie", "pillola_permesso",
// "pillola_timbratura", "pillola_assenza", "pillola_trasferta".
class BarraCercaRichieste : public QWidget {
    Q_OBJECT
public:
    BarraCercaRichieste(const QString &query, std::optional<TipoRiga> tipo,
                        std::function<void(const QString &)> suTesto,
                        std::function<void(std::optional<TipoRiga>)> suTipo,
                        QWidget *parent = nullptr);

    // The page's current values: a query that differs from the field's text
    // replaces it.
    void imposta(const QString &query, std::optional<TipoRiga> tipo);
    QLineEdit *campo() const { return m_campo; }

private:
    QLineEdit *m_campo = nullptr;
    QList<QWidget *> m_pillole;
    std::optional<TipoRiga> m_tipo;
};

} // namespace orv
