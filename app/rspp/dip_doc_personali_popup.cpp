/*
 * Shows one person's documents in a popup that follows a live query. The constructor subscribes; a
 * delivery stores the list, an error sets the failure flag, and both end in ridisegna(), which
 * rebuilds the whole body from the members. Opening the archive folder flips a flag and takes the
 * same path. Callbacks that can outlive the popup hold a QPointer to it and return when it is
 * gone.
 */
#include "rspp/dip_doc_personali_popup.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/stato_query.h"
#include "platform/core/clock.h"
#include "rspp/azioni_archivio.h"
#include "rspp/componenti_archivio.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "rspp/requisiti_dipendenti.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QDebug>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

QLabel *testoCentrato(const QString &testo, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    // A label left to guess the format could read markup in the text; plain text shows it as
    // typed.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QStringLiteral("dipdoc_testo"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// Both conditions must match, so a document of the same person under another company is left out.
// The builder captures copies of the two strings and does not need the record to stay alive.
core::Stream<QList<DocumentiRecord>> DipDocPersonaliPopup::documentiDi(const UsersRecord &d) {
    const QString azienda = d.azienda();
    const QString uid = d.reference().id();
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda, uid](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda))
            .where(db::FieldPath(QStringLiteral("userId")), db::Op::Equal, db::Value(uid));
    };
    return queryDocumentiRecord(opzioni);
}

DipDocPersonaliPopup::DipDocPersonaliPopup(const UsersRecord &dipendente, MappaFamiglie famiglie,
                                           int larghezzaFinestra, QWidget *parent)
    : CornicePopup({nuovoPosto()}, larghezzaFinestra >= kFinestraLarga ? 640 : 320, true, parent)
    , m_dipendente(dipendente)
    , m_famiglie(std::move(famiglie))
    , m_larga(larghezzaFinestra >= kFinestraLarga) {
    setObjectName(QStringLiteral("popup_doc_personali"));
    // The body was handed to the base class in the initializer list, so it is fetched back by its
    // object name. ridisegna() works on it directly, so this must come before the subscription and
    // the first draw.
    m_posto = findChild<QWidget *>(QStringLiteral("posto_popup"));
    QPointer<DipDocPersonaliPopup> self(this);
    m_abbonamento = documentiDi(dipendente)
                        .subscribe(
                            [self](const QList<DocumentiRecord> &documenti) {
                                if (!self)
                                    return;
                                // From here on m_documenti has a value, even for an empty list;
                                // that is how "no documents" differs from "still loading".
                                self->m_documenti = documenti;
                                self->m_fallita = false;
                                self->ridisegna();
                            },
                            [self](const core::StreamError &errore) {
                                if (!self)
                                    return;
                                qWarning().noquote() << "Documenti personali: lettura fallita"
                                                     << errore.code << errore.message;
                                // An error after a first delivery keeps the last list on screen;
                                // the error text is for a read that never gave one.
                                self->m_fallita = !self->m_documenti.has_value();
                                self->ridisegna();
                            });
    // Draws the title and the loading text without waiting for the first delivery.
    ridisegna();
}

DipDocPersonaliPopup::~DipDocPersonaliPopup() {
    // Ends the subscription while the members its callbacks write to still exist. The QPointer
    // would not stop a late callback here, since it is cleared in the base destructor, after these
    // members are gone.
    m_abbonamento.reset();
}

void DipDocPersonaliPopup::ridisegna() {
    const auto tema = TesselFlowTheme::of(this);
    for (QWidget *vecchio :
         m_posto->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The rebuild can start from a click on the folder row, itself inside the body, so the old
        // widgets are hidden now and deleted later from the event loop, not under their own
        // handler.
        vecchio->hide();
        vecchio->deleteLater();
    }
    // The cast relies on nuovoPosto() giving the body a vertical layout; the layout survives each
    // rebuild and is filled again.
    auto *l = static_cast<QVBoxLayout *>(m_posto->layout());
    const QString nome = NomeDipendenteRspp(m_dipendente).nomeRspp();
    auto *titolo = new QLabel(nome, m_posto);
    titolo->setTextFormat(Qt::PlainText);
    titolo->setObjectName(QStringLiteral("dipdoc_titolo"));
    titolo->setAlignment(Qt::AlignCenter);
    titolo->setWordWrap(true);
    titolo->setFont(tema->bodyMedium().override({.fontSize = 16, .fontWeight = 700}).toFont());
    l->addWidget(titolo);

    // Until a list arrives a default view is used. The loading and error texts sit under vuota, so
    // they depend on a default view reporting itself empty.
    const DocPersonaliVista vista = m_documenti ? docPersonali(*m_documenti, osservatoreCorrente(),
                                                               m_famiglie, core::clock().today())
                                                : DocPersonaliVista{};
    if (vista.vuota) {
        if (m_fallita)
            l->addWidget(new ErroreLettura(m_posto));
        else
            l->addWidget(testoCentrato(m_documenti ? QStringLiteral("Nessun documento personale")
                                                   : QStringLiteral("Carico…"),
                                       m_posto));
        return;
    }

    auto *scorri = new QScrollArea(m_posto);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *righe = new QWidget(scorri);
    auto *rl = new QVBoxLayout(righe);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(6);
    const qreal dimensione = m_larga ? 14 : 13;
    const std::optional<QString> nomePersona = nome;
    // Captures by reference because it is called only within this draw. The action stays empty
    // when the detail hook is not installed or the row carries no document.
    const auto riga = [&](const RigaDocVista &r) {
        AsyncAction vedi;
        if (azioniArchivio().dettaglioDocumento && r.documento) {
            QPointer<DipDocPersonaliPopup> self(this);
            // A copy, because the view is local to this draw while the action lives on with the
            // row.
            const DocumentiRecord documento = *r.documento;
            vedi = [self, documento, nomePersona]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                auto dettaglio = azioniArchivio().dettaglioDocumento;
                QCoro::Task<void> attesa = dettaglio(self, documento, nomePersona);
                // Nothing captured is read after this await: a delivery in the meantime can
                // rebuild the body and remove the row that holds the action.
                co_await attesa;
            };
        }
        auto *w =
            new RsppDocRowWidget(r.titolo, r.pill1, r.pill2, vedi, r.sfondo, dimensione, righe);
        w->setChiave(r.chiave);
        rl->addWidget(w);
    };
    for (const RigaDocVista &r : vista.correnti)
        riga(r);
    if (!vista.archiviati.isEmpty()) {
        QPointer<DipDocPersonaliPopup> self(this);
        auto *cartella = new RigaCartellaArchivio(
            int(vista.archiviati.size()), m_cartellaAperta,
            [self] {
                if (!self)
                    return;
                // The flag is a member, so the folder keeps its state when a new delivery redraws
                // the popup.
                self->m_cartellaAperta = !self->m_cartellaAperta;
                self->ridisegna();
            },
            std::nullopt, righe);
        cartella->setObjectName(QStringLiteral("cartella_archivio"));
        rl->addWidget(cartella);
        if (m_cartellaAperta) {
            for (const RigaDocVista &r : vista.archiviati)
                riga(r);
        }
    }
    rl->addStretch();
    scorri->setWidget(righe);
    righe->adjustSize();
    // Needs all the rows in place to measure them. Rows 300 high ask for a minimum of 300; rows
    // 600 high ask for 420 and scroll.
    scorri->setMinimumHeight(std::min(420, righe->sizeHint().height()));
    l->addWidget(scorri, 1);
}

} // namespace orv
