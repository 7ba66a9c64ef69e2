/*
 * Shows one employee's HR change register in a sheet, beneath what the day's record already holds.
 * The constructor builds the fixed parts once, then carica reads the register page by page and
 * mostraRegistro rebuilds the m_registro layout from the members. Those members are the only link
 * between the two: carica updates the entries, cursor, error and flags, then asks for a redraw.
 * The retry and load-more buttons lead back to carica, which closes the loop.
 */
#include "time_utenti/registro/sheet_registro_modifiche.h"

#include "backend/firestore.h"
#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// The conversion comes before formatting, so the printed hour is Rome's even when the instant
// carries another zone.
QString inRoma(const QString &formato, const QDateTime &d) {
    return dateTimeFormat(formato, d.toTimeZone(core::romeTimeZone()));
}

// Long texts wrap instead of widening the sheet. The object name is set only when one is given;
// the caller places the label in a layout.
QLabel *riga(const QString &testo, const TextStyle &stile, QWidget *parent,
             const QString &nome = {}) {
    QLabel *l = testoConStile(testo, stile, parent);
    l->setWordWrap(true);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

} // namespace

SheetRegistroModifiche::SheetRegistroModifiche(TimeComputoGiornalieroRecord giorno,
                                               QString nomeDipendente, QWidget *parent)
    : RiquadroNav(parent)
    , m_giorno(std::move(giorno))
    , m_nome(std::move(nomeDipendente)) {
    setObjectName(QStringLiteral("sheet_registro_modifiche"));
    preparaPannelloFoglio(this);
    const auto theme = TesselFlowTheme::of(this);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(20, 16, 20, 16);
    colonna->setSpacing(8);
    auto *testa = new QHBoxLayout();
    auto *titoli = new QVBoxLayout();
    titoli->addWidget(riga(QStringLiteral("Registro modifiche"),
                           theme->titleMedium().override({.fontWeight = 600}), this));
    const QString giornoTesto =
        m_giorno.hasData() ? inRoma(QStringLiteral("dd/MM/yyyy"), m_giorno.data()) : QString();
    titoli->addWidget(riga(m_nome + QStringLiteral(" · ") + giornoTesto,
                           theme->bodySmall().override({.color = theme->grayTextLightV2()}), this,
                           QStringLiteral("registro_sottotitolo")));
    testa->addLayout(titoli, 1);
    testa->addWidget(bottoneChiudiFoglio(this), 0, Qt::AlignTop);
    colonna->addLayout(testa);

    auto *area = new QScrollArea(this);
    // The content follows the area's width, which is what makes the wrapped labels break into
    // lines instead of scrolling sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The panel's white shows through, so that the grey cards stand out.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                       "{ background: transparent; }"));
    auto *contenuto = new QWidget(area);
    auto *corpo = new QVBoxLayout(contenuto);
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(8);
    const TextStyle intestazione = theme->labelLarge().override({.fontWeight = 600});
    // This section and the authors' line below come from the record in memory, need no read, and
    // are left out when their lists are empty.
    if (!m_giorno.timRimoAgg().isEmpty()) {
        corpo->addWidget(riga(QStringLiteral("Timbrature aggiunte o rimosse"), intestazione,
                              contenuto, QStringLiteral("registro_timbrature_titolo")));
        QStringList orari;
        for (const QDateTime &t : m_giorno.timRimoAgg())
            orari << inRoma(QStringLiteral("Hm"), t);
        corpo->addWidget(riga(orari.join(QStringLiteral("  ")), theme->bodyMedium(), contenuto,
                              QStringLiteral("registro_timbrature")));
    }
    if (!m_giorno.modificatoDa().isEmpty()) {
        corpo->addWidget(riga(QStringLiteral("Modificate da: ") +
                                  m_giorno.modificatoDa().join(QStringLiteral(", ")),
                              theme->bodyMedium(), contenuto, QStringLiteral("registro_autori")));
    }
    corpo->addWidget(riga(QStringLiteral("Interventi HR sul dipendente"), intestazione, contenuto));
    m_registro = new QVBoxLayout();
    m_registro->setSpacing(8);
    corpo->addLayout(m_registro);
    // Takes up the spare height, so a short register stays at the top.
    corpo->addStretch(1);
    area->setWidget(contenuto);
    colonna->addWidget(area, 1);

    // m_registro must already exist here. m_caricamento starts true, so this first draw shows the
    // spinner, and carica then runs on its own with its task discarded.
    mostraRegistro();
    static_cast<void>(carica());
}

QSize SheetRegistroModifiche::sizeHint() const {
    const QSize base = RiquadroNav::sizeHint();
    // Three quarters of the host window: a height of 1000 gives 750. A sheet that is its own
    // window has no host to measure and takes 600.
    const int altezza = window() != this ? window()->height() * 3 / 4 : 600;
    return QSize(base.width(), altezza);
}

// Reads the next page, or the same one again after a failure. It sets m_occupato before the wait
// and clears it on each path that ends with the sheet alive; a path that left it set would block
// further loads.
QCoro::Task<void> SheetRegistroModifiche::carica() {
    // A second press during a read is dropped; otherwise both would start from the same cursor and
    // append the same entries twice.
    if (m_occupato)
        co_return;
    m_occupato = true;
    QPointer<SheetRegistroModifiche> self(this);
    // Only with nothing to show does the spinner return, as on a retry after a failed first read.
    // When more pages are loaded, the cards stay visible.
    if (m_voci.isEmpty() && !m_caricamento) {
        m_caricamento = true;
        mostraRegistro();
    }
    // Employee number 0 is no one: nothing of anyone is read.
    if (m_giorno.idUtente() == 0) {
        // The flags are cleared as after a real read, so the sheet shows the empty text and not an
        // endless spinner.
        m_caricamento = false;
        m_occupato = false;
        mostraRegistro();
        co_return;
    }
    // startAfter resumes within this ordering, so filters and order must stay the same from one
    // page to the next. Firestore needs a composite index for these equality filters combined with
    // the timestamp order.
    db::Query q = db::Query(db::CollectionReference(QStringLiteral("registroModificheHR")))
                      .where(QStringLiteral("azienda"), db::Op::Equal, m_giorno.azienda())
                      .where(QStringLiteral("idUtente"), db::Op::Equal, m_giorno.idUtente())
                      .orderBy(QStringLiteral("timestamp"), db::Direction::Descending)
                      .limit(kPagina);
    if (m_cursore)
        q = q.startAfter(*m_cursore);
    const core::Result<db::QuerySnapshot> letti = co_await firestore().get(q);
    // The sheet may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (letti.ok()) {
        for (const db::DocumentSnapshot &doc : letti.value().docs)
            m_voci.append(VoceRegistro::fromMap(doc.data()));
        // An empty page has no last document, so the cursor stays where it was.
        if (!letti.value().docs.isEmpty())
            m_cursore = letti.value().docs.last();
        // A full page means there may be more. With 120 entries the reads give 50, 50 and 20, and
        // the third removes the button; with exactly 100, a third, empty read does.
        m_altreDisponibili = letti.value().size() == kPagina;
        m_errore.reset();
    } else {
        qWarning().noquote() << QStringLiteral("Registro modifiche: ") + letti.error().message;
        // Entries and cursor are left alone, so a retry asks for the page that failed and keeps
        // those already read.
        m_errore = QStringLiteral("Errore nel caricamento del registro");
    }
    m_caricamento = false;
    m_occupato = false;
    mostraRegistro();
}

void SheetRegistroModifiche::mostraRegistro() {
    // Later: the button that asked for this may still be finishing its press.
    while (QLayoutItem *item = m_registro->takeAt(0)) {
        // deleteLater waits for the event loop, so the old widget is hidden at once to keep it
        // from showing among the new ones.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete the widget it
        // held.
        delete item;
    }
    QWidget *posto = m_registro->parentWidget();
    const auto theme = TesselFlowTheme::of(this);
    QPointer<SheetRegistroModifiche> self(this);
    // The button keeps this action, so it holds a QPointer and does nothing once the sheet is
    // gone. Retry and load-more share it: m_cursore alone decides which page is read.
    const AsyncAction ricarica = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->carica();
    };
    const auto bottone = [&](const QString &testo, const QString &nome) {
        FFButtonWidget *b = bottoneFoglio(testo, ricarica, posto, 36);
        b->setObjectName(nome);
        return b;
    };
    // Reads *m_errore, so it may be called only while an error is set.
    const auto erroreConRiprova = [&] {
        m_registro->addWidget(riga(*m_errore,
                                   theme->bodyMedium().override({.color = theme->redErrorV2()}),
                                   posto, QStringLiteral("registro_errore")));
        m_registro->addWidget(bottone(QStringLiteral("Riprova"), QStringLiteral("riprova")));
    };
    if (m_caricamento) {
        m_registro->addWidget(new CerchioAvanzamento(32, posto), 0, Qt::AlignHCenter);
        return;
    }
    if (m_voci.isEmpty()) {
        if (m_errore)
            erroreConRiprova();
        else
            m_registro->addWidget(riga(QStringLiteral("Nessun intervento registrato"),
                                       theme->bodyMedium(), posto,
                                       QStringLiteral("registro_vuoto")));
        return;
    }
    // Sorts a copy over the pages read so far, so an entry from a later page that covers the day
    // still rises to the top. m_voci keeps the order of reading.
    const QList<VoceRegistro> voci =
        m_giorno.hasData() ? ordinaConGiornoInCima(m_voci, m_giorno.data()) : m_voci;
    for (const VoceRegistro &v : voci)
        m_registro->addWidget(cartaVoce(v));
    // After a failed further page the cards stay and the error with its retry takes the place of
    // the load-more button.
    if (m_errore)
        erroreConRiprova();
    else if (m_altreDisponibili)
        m_registro->addWidget(
            bottone(QStringLiteral("Carica altre"), QStringLiteral("carica_altre")));
}

QWidget *SheetRegistroModifiche::cartaVoce(const VoceRegistro &voce) {
    const auto theme = TesselFlowTheme::of(this);
    auto *carta = new RiquadroNav(m_registro->parentWidget());
    // The same test that ordinaConGiornoInCima groups by, so the highlighted cards are the ones
    // placed on top.
    const bool delGiorno = m_giorno.hasData() && riguardaGiorno(voce, m_giorno.data());
    carta->setObjectName(delGiorno ? QStringLiteral("voce_registro_giorno")
                                   : QStringLiteral("voce_registro"));
    carta->riempimento = delGiorno ? theme->tealLightV2() : theme->grayBgV2();
    if (delGiorno) {
        carta->bordo = theme->tealPrimaryV2();
        carta->spessoreBordo = 1;
    }
    carta->raggi = CornerRadii::all(10);
    auto *l = new QVBoxLayout(carta);
    l->setContentsMargins(12, 8, 12, 8);
    l->setSpacing(2);
    // With both dates the title reads like "Ferie inserite — dal 03/02/2025 al 07/02/2025";
    // without them it is the label alone.
    QString titolo = etichettaAzione(voce.azione);
    const QString periodo = descrizionePeriodo(voce);
    if (!periodo.isEmpty())
        titolo += QStringLiteral(" — ") + periodo;
    l->addWidget(riga(titolo, theme->bodyMedium().override({.fontWeight = 600}), carta,
                      QStringLiteral("voce_titolo")));
    if (!voce.dettagli.isEmpty()) {
        QStringList coppie;
        for (auto it = voce.dettagli.cbegin(); it != voce.dettagli.cend(); ++it)
            coppie << it.key() + QStringLiteral(": ") + it.value();
        l->addWidget(riga(coppie.join(QStringLiteral(" · ")), theme->bodySmall(), carta,
                          QStringLiteral("voce_dettagli")));
    }
    // Operator and time are each optional; with neither, the line is left out.
    QStringList chi;
    if (!voce.operatoreEmail.isEmpty())
        chi << voce.operatoreEmail;
    if (voce.timestamp)
        chi << inRoma(QStringLiteral("dd/MM/yyyy HH:mm"), *voce.timestamp);
    if (!chi.isEmpty())
        l->addWidget(riga(chi.join(QStringLiteral(" · ")),
                          theme->bodySmall().override({.color = theme->grayTextLightV2()}), carta,
                          QStringLiteral("voce_autore")));
    return carta;
}

} // namespace orv
