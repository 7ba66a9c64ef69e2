#pragma once

#include "amministrazione/gestione_liste/pannello_sibe/righe_sibe.h"
#include "platform/core/stream.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orv {

// Who of one company may use the assistant: a live list of the company's
// users with one switch each. A switch shows the stored value; a change goes
// to the server, and the list follows its write.
class PannelloSibe : public QWidget {
    Q_OBJECT
public:
    explicit PannelloSibe(const QString &azienda, QWidget *parent = nullptr);
    ~PannelloSibe() override;

    const QString &azienda() const { return m_azienda; }
    bool occupato() const { return m_occupato; }

private:
    void ridisegna();
    QCoro::Task<void> cambia(QString uid, bool abilitato);

    QString m_azienda;
    QString m_ricerca;
    bool m_occupato = false;
    std::optional<QList<UtenteSibe>> m_utenti;
    bool m_fallita = false;
    core::Subscription m_sottoscrizione;
    QLineEdit *m_cerca = nullptr;
    QVBoxLayout *m_posto = nullptr;
    QWidget *m_corpo = nullptr;
};

} // namespace orv
