#pragma once

#include "backend/schema/aziende_pubbliche_record.h"
#include "backend/schema/documenti_record.h"
#include "backend/schema/liste_record.h"
#include "backend/schema/users_record.h"
#include "components/navigazione/stato_query.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace orv {

class CardDatoreLavoro;
class PannelloProfilo;

// The page of route "ProfiloAzienda": one company's source documents, its
// employer and its safety profile.
class ProfiloAziendaPage : public QWidget {
    Q_OBJECT
public:
    explicit ProfiloAziendaPage(QWidget *parent = nullptr);
    ~ProfiloAziendaPage() override;

    QString aziendaScelta() const { return m_aziendaScelta; }

private:
    // The live queries of one company, kept for the page's life.
    struct Seguito {
        InstantaneaQuery<QList<ListeRecord>> liste;
        InstantaneaQuery<QList<DocumentiRecord>> documenti;
        InstantaneaQuery<QList<DocumentiRecord>> formazione;
        InstantaneaQuery<QList<UsersRecord>> persone;
        core::Subscription subListe, subDocumenti, subFormazione, subPersone;
    };

    // Whether the signed-in user may see the page's content.
    bool puoEntrare() const;
    void seguiRegistro();
    void nuovoUtente(const std::optional<UsersRecord> &utente);
    void calcolaAziende();
    void scegliAzienda(const QString &azienda);
    Seguito &segui(const QString &azienda);
    void datiCambiati(const QString &azienda);
    void ridisegna();
    void disegna();
    void aggiornaImpostazioni();
    QWidget *cardDocumenti(QWidget *parent);

    std::optional<UsersRecord> m_utente;
    QList<AziendePubblicheRecord> m_registro;
    QStringList m_gruppo;
    QStringList m_aziende;
    QString m_aziendaScelta;
    QHash<QString, std::shared_ptr<Seguito>> m_seguiti;

    core::Subscription m_subUtente, m_subRegistro, m_subGruppo;
    QString m_gruppoDi;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_colonna = nullptr;
    QPointer<QWidget> m_testa;
    // The settings part of the chosen company; made anew for each company.
    QPointer<QWidget> m_impostazioni;
    QString m_impostazioniDi;
    QPointer<CardDatoreLavoro> m_datore;
    QPointer<PannelloProfilo> m_pannello;
    QPointer<QWidget> m_attesaImpostazioni;
    RidisegnoInCoda m_ridisegno{this, [this] { disegna(); }};
};

} // namespace orv
