#pragma once

#include "amministrazione/pezzi_gestore.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orv {

// The page of route "CreaAzienda": the platform administrator creates a
// company's settings document with the standard values, then continues on
// the company group page.
class CreaAziendaPage : public PaginaGestore {
    Q_OBJECT
public:
    explicit CreaAziendaPage(QWidget *parent = nullptr);

    bool occupato() const { return m_occupato; }
    // The button's state: not busy, and a name that is not blank and allowed.
    bool puoCreare() const;

private:
    void entra() override;
    void esci() override;
    void aggiornaModulo();
    void mostraCreata();
    // The form's action: the trimmed name, once.
    QCoro::Task<void> creaDalModulo();
    // The server call; whether it succeeded.
    QCoro::Task<bool> crea(QString nome);
    void vaiAConfigurare(const QString &nome);

    bool m_occupato = false;
    std::optional<QString> m_ultimaCreata;
    QLineEdit *m_nome = nullptr;
    QLabel *m_errore = nullptr;
    FFButtonWidget *m_crea = nullptr;
    QVBoxLayout *m_postoCreata = nullptr;
    QWidget *m_cardCreata = nullptr;
};

} // namespace orv
