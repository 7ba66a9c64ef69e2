#include "rspp/archivista/lista_revisione.h"

#include "rspp/archivista/riga_revisione.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

QLabel *testo(const QString &t, const TextStyle &stile, QColor colore, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(stile.toFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colore);
    l->setPalette(pal);
    l->setWordWrap(true);
    return l;
}

} // namespace

ListaRevisione::ListaRevisione(AzioniListaRevisione azioni, QWidget *parent)
    : QWidget(parent)
    , m_azioni(std::move(azioni)) {
    setObjectName(QStringLiteral("lista_revisione"));
    const auto tema = TesselFlowTheme::of(this);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);

    m_vuota = new QWidget(this);
    auto *centro = new QVBoxLayout(m_vuota);
    centro->setContentsMargins(24, 24, 24, 24);
    centro->setSpacing(12);
    centro->addStretch(1);
    auto *stella = new QLabel(m_vuota);
    stella->setPixmap(
        iconPixmap(QStringLiteral("auto_awesome"), 48, tema->tealPrimaryV2(), devicePixelRatioF()));
    stella->setAlignment(Qt::AlignCenter);
    centro->addWidget(stella);
    QLabel *vuota = testo(QStringLiteral("Niente da rivedere.\nCarica i documenti con Sibe "
                                         "dall'Archivio documenti."),
                          tema->bodyLarge(), tema->primaryText(), m_vuota);
    vuota->setObjectName(QStringLiteral("revisione_vuota"));
    vuota->setAlignment(Qt::AlignCenter);
    centro->addWidget(vuota);
    centro->addStretch(1);
    colonna->addWidget(m_vuota, 1);

    m_piena = new QWidget(this);
    auto *piena = new QVBoxLayout(m_piena);
    piena->setContentsMargins(0, 0, 0, 0);
    piena->setSpacing(10);
    auto *testata = new QHBoxLayout();
    testata->setSpacing(12);
    m_intestazione = testo(QString(), tema->titleMedium().override({.fontWeight = 700}),
                           tema->primaryText(), m_piena);
    m_intestazione->setObjectName(QStringLiteral("intestazione_revisione"));
    testata->addWidget(m_intestazione, 1);
    QPointer<ListaRevisione> self(this);
    m_confermaTutti = new BottoneRevisione(
        QString(), QColor::fromRgba(0xFFA8D8A8),
        [self] {
            if (!self || !self->m_azioni.onConfermaTutte)
                return;
            const QList<PropostaDocumento> tutte = self->m_daConfermare;
            self->m_azioni.onConfermaTutte(tutte);
        },
        m_piena);
    m_confermaTutti->setObjectName(QStringLiteral("conferma_tutti"));
    testata->addWidget(m_confermaTutti);
    piena->addLayout(testata);
    QLabel *aiuto = testo(QStringLiteral("Controlla e correggi con le tendine; i campi arancioni "
                                         "sono quelli che Sibe non ha saputo riempire. «Conferma "
                                         "tutti» archivia solo le righe complete."),
                          tema->bodyMedium(), tema->secondaryText(), m_piena);
    aiuto->setObjectName(QStringLiteral("aiuto_revisione"));
    piena->addWidget(aiuto);
    m_colonnaRighe = new QVBoxLayout();
    m_colonnaRighe->setContentsMargins(0, 0, 0, 0);
    m_colonnaRighe->setSpacing(10);
    piena->addLayout(m_colonnaRighe);
    piena->addStretch(1);
    colonna->addWidget(m_piena, 1);
    m_piena->hide();
}

ListaRevisione::~ListaRevisione() = default;

void ListaRevisione::aggiorna(DatiListaRevisione dati) {
    const bool vuota = dati.proposte.isEmpty();
    m_vuota->setVisible(vuota);
    m_piena->setVisible(!vuota);

    // The duplicates, by proposal id.
    QHash<QString, DocArchivio> doppioni;
    for (const PropostaDocumento &p : std::as_const(dati.proposte)) {
        if (std::optional<DocArchivio> d = doppioneInArchivio(p.proposta, dati.archivio))
            doppioni.insert(p.id, *d);
    }
    m_daConfermare.clear();
    for (const PropostaDocumento &p : daConfermareTutte(dati.proposte)) {
        if (!doppioni.contains(p.id))
            m_daConfermare << p;
    }
    m_intestazione->setText(intestazioneRevisione(int(dati.proposte.size())));
    m_confermaTutti->setTesto(QStringLiteral("CONFERMA TUTTI (") +
                              QString::number(m_daConfermare.size()) + QStringLiteral(")"));
    m_confermaTutti->setAttivo(!m_daConfermare.isEmpty() && dati.inCorso.isEmpty());

    // The rows: kept by id, in list order; the decided ones close.
    QSet<QString> ids;
    for (const PropostaDocumento &p : std::as_const(dati.proposte))
        ids.insert(p.id);
    for (auto it = m_righe.begin(); it != m_righe.end();) {
        if (!ids.contains(it.key()) || !it.value()) {
            if (it.value()) {
                m_colonnaRighe->removeWidget(it.value());
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = m_righe.erase(it);
        } else {
            ++it;
        }
    }
    QPointer<ListaRevisione> self(this);
    int posizione = 0;
    for (const PropostaDocumento &p : std::as_const(dati.proposte)) {
        RigaRevisione *riga = m_righe.value(p.id);
        if (!riga) {
            const QString id = p.id;
            AzioniRiga azioni;
            azioni.onModifica = [self, id](const PropostaSibe &proposta) {
                if (self && self->m_azioni.onModifica)
                    self->m_azioni.onModifica(id, proposta);
            };
            azioni.onConferma = [self, id](const PropostaSibe &proposta) {
                if (self && self->m_azioni.onConferma)
                    self->m_azioni.onConferma(id, proposta);
            };
            azioni.onScarta = [self, id] {
                if (self && self->m_azioni.onScarta)
                    self->m_azioni.onScarta(id);
            };
            azioni.onApri = [self, id] {
                if (!self || !self->m_azioni.onApri)
                    return;
                if (RigaRevisione *r = self->m_righe.value(id))
                    self->m_azioni.onApri(r->proposta());
            };
            azioni.onChiedi = [self, id] {
                if (!self || !self->m_azioni.onChiedi)
                    return;
                if (RigaRevisione *r = self->m_righe.value(id))
                    self->m_azioni.onChiedi(r->proposta());
            };
            riga = new RigaRevisione(id, std::move(azioni), m_piena);
            m_righe.insert(id, riga);
        }
        // In list order: a row that moved is taken out and put back in place.
        if (m_colonnaRighe->indexOf(riga) != posizione) {
            m_colonnaRighe->removeWidget(riga);
            m_colonnaRighe->insertWidget(posizione, riga);
        }
        ++posizione;
        DatiRiga d;
        d.proposta = p;
        d.categorie = dati.categorie;
        d.utenti = dati.utenti;
        d.perimetro = dati.perimetro;
        d.inCorso = dati.inCorso.contains(p.id);
        d.doppione = doppioni.contains(p.id) ? std::optional<DocArchivio>(doppioni.value(p.id))
                                             : std::nullopt;
        d.chiedi = dati.chiedi;
        riga->aggiorna(std::move(d));
        riga->show();
    }
}

} // namespace orv
