#pragma once

#include "components/navigazione/stato_query.h"
#include "platform/core/stream.h"
#include "rspp/archivista/regole_revisione.h"
#include "tessel_flow/router/nav.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orv {

class ListaRevisione;

// The page of route "RevisioneArchivista": the open proposed documents the
// signed-in user may review, each an editable row, with "CONFERMA TUTTI".
// Elements: "revisione_indietro", "titolo_pagina", "lista_revisione" and
// those of the list and its rows.
class RevisioneArchivistaPage : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit RevisioneArchivistaPage(QWidget *parent = nullptr);
    ~RevisioneArchivistaPage() override;

    // Nothing to choose; kept while a typed title or a decision is on its way.
    std::any scelte() const override { return {}; }
    void riprendiScelte(const std::any &) override {}
    bool lavoroInCorso() const override;

    // The proposals whose confirmation or discard is running.
    const QSet<QString> &inCorso() const { return m_inCorso; }
    ListaRevisione *lista() const { return m_lista; }
    // The companies whose users and archive the page reads.
    const QStringList &aziende() const { return m_aziende; }

private:
    void ridisegna();
    QCoro::Task<void> caricaCategorie();
    void utentiPer(const QStringList &aziende);
    void archivioPer(const QStringList &aziende);

    // The decisions.
    QCoro::Task<void> _modifica(QString id, PropostaSibe proposta);
    QCoro::Task<void> _chiudi(QString id, bool conferma, std::optional<PropostaSibe> scelta);
    QCoro::Task<void> _confermaTutte(QList<PropostaDocumento> proposte);
    QCoro::Task<void> _apri(PropostaDocumento proposta);
    QCoro::Task<void> _chiedi(PropostaDocumento proposta);

    InstantaneaQuery<QList<PropostaDocumento>> m_proposte;
    InstantaneaQuery<QList<DocCategorieRecord>> m_categorie;
    core::Subscription m_subProposte;
    QString m_chiaveUtenti;
    QList<UsersRecord> m_utenti;
    core::Subscription m_subUtenti;
    QString m_chiaveArchivio;
    QList<DocArchivio> m_archivio;
    core::Subscription m_subArchivio;
    QStringList m_aziende;
    QSet<QString> m_inCorso;
    // Corrections sent and not answered yet.
    int m_salvataggi = 0;
    bool m_disegno = false;

    QVBoxLayout *m_corpo = nullptr;
    QWidget *m_stato = nullptr;
    QWidget *m_contenuto = nullptr;
    ListaRevisione *m_lista = nullptr;
};

} // namespace orv
