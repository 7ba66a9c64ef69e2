#pragma once

#include "amministrazione/inviti_dipendenti/gestisci_inviti.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orv {

// The sheet where HR invites new employees of a company and resends or
// revokes the open invitations.
class InvitiDipendentiSheet : public QWidget {
    Q_OBJECT
public:
    InvitiDipendentiSheet(QStringList aziende, LeggiInviti leggiInviti,
                          EseguiAzioneInviti eseguiAzione, QWidget *parent = nullptr);

    QString azienda() const { return m_azienda; }
    QString titolo() const;
    // The outcome line of the last action, empty when none.
    QString esito() const;
    // The titles and subtitles of the listed invitations.
    QStringList righe() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> caricaInviti();
    QCoro::Task<void> esegui(ResultMap argomenti, QString testoSuccesso);
    void scegliAzienda(const QString &azienda);
    void costruisciTendina();
    void corpoLista();
    void aggiornaOccupato();

    QStringList m_aziende;
    LeggiInviti m_leggiInviti;
    EseguiAzioneInviti m_eseguiAzione;
    QString m_azienda;
    QList<InvitoIscrizione> m_inviti;
    bool m_caricamento = true;
    std::optional<QString> m_erroreLettura;
    int m_numeroLettura = 0;
    bool m_occupato = false;
    std::optional<QString> m_esito;

    QLabel *m_titolo = nullptr;
    QWidget *m_postoTendina = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_numero = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_cognome = nullptr;
    QPushButton *m_invia = nullptr;
    QLabel *m_esitoLabel = nullptr;
    QWidget *m_lista = nullptr;
    QVBoxLayout *m_listaLayout = nullptr;
    QList<QPushButton *> m_bottoniRiga;
    // The button whose call runs, shown busy until it ends.
    QPointer<QPushButton> m_premuto;
};

// Opens the sheet over the window of `context`; completes when it closes.
QCoro::Task<void> apriInvitiDipendenti(QWidget *context, QStringList aziende);

} // namespace orv
