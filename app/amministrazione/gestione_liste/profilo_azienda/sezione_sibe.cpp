/*
 * Draws the assistant's part of the profile card: the button that asks for a proposal, the state
 * of the last reading and a card for each item still to be decided. The entry function first works
 * out whether a reading is really running at the time given in the data; that answer sets the
 * button and tells the proposal section what to show. Applying and discarding go out through the
 * card's actions, and the data's set of items under decision marks which cards are busy. Numbers
 * picked by the user are kept in the view state by item id, so they survive a redraw, and that
 * state must outlive these widgets.
 */
#include "amministrazione/gestione_liste/profilo_azienda/card_profilo_azienda.h"
#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// A grey button face with a small progress circle, while an item is decided.
class FacciaOccupata : public QWidget {
public:
    explicit FacciaOccupata(QWidget *parent)
        : QWidget(parent) {
        // The same height as the real button, so that swapping one for the other does not move the
        // card's layout.
        setFixedHeight(40);
        setMinimumWidth(80);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFEDEDED));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(QPen(QColor(0x66, 0x66, 0x66), 2));
        p.setBrush(Qt::NoBrush);
        // A 16 px square centred in the face: at 80 by 40 px it starts at x 32, y 12.
        const QRectF cerchio(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
        // Qt counts arc angles in sixteenths of a degree, and negative spans run clockwise. The
        // arc starts at 90 degrees, the top, and covers 270, ending on the left. It is a still
        // drawing: nothing here animates it.
        p.drawArc(cerchio, 90 * 16, -270 * 16);
    }
};

// Returns either the busy face, which has no click action, or the real button. Both get the same
// object name, so the widget can be found in either state.
QWidget *bottoneVoce(const QString &testo, QColor sfondo, bool occupata, const QString &nome,
                     std::function<void()> azione, QWidget *parent) {
    QWidget *b = nullptr;
    if (occupata) {
        b = new FacciaOccupata(parent);
    } else {
        const auto tema = TesselFlowTheme::of(parent);
        FFButtonOptions o;
        o.textStyle = tema->titleSmall().override({.color = QColor(Qt::black)});
        o.height = 40;
        o.width = kInfiniteWidth;
        o.color = sfondo;
        o.borderRadius = CornerRadii::all(8);
        // The button wants a coroutine, so the plain callback is wrapped in one. It ends as soon
        // as the callback returns and does not wait for the server; the busy look comes from a
        // later redraw with the item marked as under decision.
        b = new FFButtonWidget(
            testo,
            [azione]() -> QCoro::Task<void> {
                azione();
                co_return;
            },
            o, {}, parent);
    }
    b->setObjectName(nome);
    return b;
}

QWidget *cardVoce(const VoceProfilo &v, bool occupata, StatoVistaProfilo *vista,
                  const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("voce_") + v.id);
    // The selector names this very frame. QLabel derives from QFrame, so a plain "QFrame" rule
    // would draw the border around each label in the card too.
    card->setStyleSheet(QStringLiteral("QFrame#voce_%1 { border: 1px solid #CCCCCC; "
                                       "border-radius: 10px; background: white; }")
                            .arg(v.id));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    col->addWidget(
        testoProfilo(etichettaCampoProfilo(v.campo), tema->bodyMedium(), card, {}, true));

    const bool conNumero = v.campo == QLatin1String("incaricoRichiesto");
    // The user's pick comes first, then the proposed number, then 1. What is shown and sent is
    // limited to 1–20: a proposal of 25 with no pick is shown as 20.
    const int numero = vista->numeriScelti.value(v.id, v.numero.value_or(1));
    const VoceProfilo mostrata = conNumero ? v.conNumero(std::clamp(numero, 1, 20)) : v;
    // With a current value the line reads "current → proposed"; without one, only the proposed
    // value is shown.
    const std::optional<QString> attuale = descriviAttualeProfilo(v);
    const QString valore =
        attuale ? *attuale + QStringLiteral("  →  ") + descriviValoreProfilo(mostrata)
                : descriviValoreProfilo(mostrata);
    auto *riga = new QHBoxLayout;
    riga->addWidget(
        testoProfilo(valore, tema->bodyMedium(), card, QStringLiteral("voce_valore_") + v.id), 1);
    if (conNumero) {
        const QString id = v.id;
        const auto ridisegna = azioni.ridisegna;
        riga->addWidget(sceltaNumero(
            numero,
            [vista, id, ridisegna](int n) {
                // The pick is stored before the redraw because the value text and the number
                // behind APPLICA are fixed when the card is built; only a rebuilt card carries the
                // new number.
                vista->numeriScelti.insert(id, n);
                ridisegna();
            },
            occupata, card, QStringLiteral("voce_numero_") + v.id));
    }
    col->addLayout(riga);
    if (!v.motivazione.isEmpty())
        col->addWidget(testoProfilo(v.motivazione, tema->bodySmall(), card));
    if (!v.norma.isEmpty())
        col->addWidget(
            testoProfilo(v.norma, tema->bodySmall(), card, {}, false, tema->secondaryText()));
    auto *bottoni = new QHBoxLayout;
    const auto decidi = azioni.decidi;
    // Set only when the number differs from the proposed one. With a proposal of 2, picking 2
    // sends nothing and picking 3 sends 3; a proposal of 25 left alone sends 20, and an item
    // without a number sends 1.
    std::optional<int> inviato;
    if (conNumero && std::clamp(numero, 1, 20) != v.numero)
        inviato = std::clamp(numero, 1, 20);
    // The action holds its own copies of the item and the number, so it does not depend on the
    // data the card was built from.
    bottoni->addWidget(bottoneVoce(
        QStringLiteral("APPLICA"), QColor::fromRgba(0xFFA8D8A8), occupata,
        QStringLiteral("voce_applica_") + v.id, [decidi, v, inviato] { decidi(v, true, inviato); },
        card));
    bottoni->addWidget(bottoneVoce(
        QStringLiteral("SCARTA"), tema->grayBgV2(), occupata, QStringLiteral("voce_scarta_") + v.id,
        [decidi, v] { decidi(v, false, std::nullopt); }, card));
    col->addLayout(bottoni);
    return card;
}

// The caller must make sure that a proposal exists, since it is dereferenced at once. The checks
// run in order: a reading that stopped, one still running, one that failed, and only then the
// finished proposal.
void sezioneProposta(QVBoxLayout *col, const DatiCardProfilo &d, bool alLavoro,
                     StatoVistaProfilo *vista, const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    const PropostaProfilo &p = *d.proposta;
    // Marked as running but no longer live: the user is told to ask again, and nothing else of
    // this proposal is shown.
    if (p.inCorso() && !alLavoro) {
        col->addWidget(
            testoProfilo(QStringLiteral("L'ultima lettura non è finita: chiedi di nuovo."),
                         tema->bodyMedium(), parent, QStringLiteral("proposta_interrotta")));
        return;
    }
    // The caller already shows the message for a live reading.
    if (alLavoro)
        return;
    if (p.inErrore()) {
        auto *box =
            new QLabel(QStringLiteral("Sibe non ha potuto fare il profilo: ") + p.motivo, parent);
        // The reason comes from the proposal's data. Plain text keeps QLabel from reading any
        // markup in it as formatting.
        box->setTextFormat(Qt::PlainText);
        box->setObjectName(QStringLiteral("proposta_errore"));
        box->setWordWrap(true);
        box->setFont(tema->bodyMedium().toFont());
        box->setStyleSheet(QStringLiteral("background: #F8C8C8; border: 1px solid #B00020; "
                                          "border-radius: 8px; padding: 8px; color: black;"));
        col->addWidget(box);
        return;
    }
    const QList<VoceProfilo> aperte = p.vociAperte();
    QString titolo;
    // The title tells three cases apart: open items ("1 voce proposta da Sibe", "3 voci proposte
    // da Sibe"), items that are all decided, with the count of those applied, and a proposal that
    // had no items at all.
    if (!aperte.isEmpty())
        titolo = QString::number(aperte.size()) +
                 (aperte.size() == 1 ? QStringLiteral(" voce proposta")
                                     : QStringLiteral(" voci proposte")) +
                 QStringLiteral(" da Sibe");
    else if (!p.voci.isEmpty())
        titolo = QStringLiteral("Tutte le voci sono state decise (") +
                 QString::number(p.applicate()) + QStringLiteral(" applicate)");
    else
        titolo = QStringLiteral("Sibe ha letto i documenti: il profilo è già come lo propone");
    col->addWidget(testoProfilo(titolo, tema->titleSmall(), parent,
                                QStringLiteral("proposta_titolo"), true, tema->primaryText()));
    if (!p.sintesi.isEmpty())
        col->addWidget(testoProfilo(p.sintesi, tema->bodyMedium(), parent,
                                    QStringLiteral("proposta_sintesi")));
    // The line needs a finish date or a source to appear; the cost is then always its last part
    // and is never shown alone.
    if (!p.fonti.isEmpty() || p.finitoIl) {
        QStringList parti;
        if (p.finitoIl)
            parti << QStringLiteral("letto il ") +
                         dateTimeFormat(QStringLiteral("dd/MM/yyyy"), p.finitoIl);
        if (!p.fonti.isEmpty())
            parti << QStringLiteral("da ") + p.fonti.join(QStringLiteral(" e "));
        parti << costoIt(p.costoUsd);
        col->addWidget(testoProfilo(parti.join(QStringLiteral(" · ")), tema->bodySmall(), parent,
                                    QStringLiteral("proposta_fonti"), false,
                                    tema->secondaryText()));
    }
    // Busy is judged item by item, so while one is being decided the others can still be answered.
    for (const VoceProfilo &v : aperte)
        col->addWidget(cardVoce(v, d.inDecisione.contains(v.id), vista, azioni, parent));
}

} // namespace

QWidget *sezioneSibe(const DatiCardProfilo &d, StatoVistaProfilo *vista,
                     const AzioniCardProfilo &azioni, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("sezione_sibe"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    // Whether the reading is live is judged against the time carried by the data. A proposal still
    // marked as running but no longer live leaves the button usable for a new request.
    const bool alLavoro = d.proposta && d.proposta->inCorsoVivo(d.ora);
    const QString testo = alLavoro      ? QStringLiteral("Sibe sta leggendo i documenti…")
                          : !d.proposta ? QStringLiteral("Chiedi a Sibe il profilo")
                                        : QStringLiteral("Chiedi di nuovo a Sibe");
    // Stays empty while the card is busy or a reading is live, so the button then has no request
    // to start.
    AsyncAction chiedi;
    if (!d.occupato && !alLavoro) {
        const auto azione = azioni.chiedi;
        chiedi = [azione]() -> QCoro::Task<void> {
            azione();
            co_return;
        };
    }
    col->addWidget(bottoneStella(testo, QStringLiteral("chiedi_sibe"), chiedi, box));
    if (alLavoro) {
        // The proposal can be dereferenced here because a live reading implies that there is one.
        QLabel *dal = testoProfilo(
            QStringLiteral("Sta leggendo i documenti dal ") +
                dateTimeFormat(QStringLiteral("dd/MM/yyyy HH:mm"), d.proposta->quando) +
                QStringLiteral(": puoi cambiare pagina, la proposta compare qui."),
            tema->bodySmall(), box, QStringLiteral("sibe_dal"));
        dal->setAlignment(Qt::AlignCenter);
        col->addWidget(dal);
    }
    if (d.proposta)
        sezioneProposta(col, d, alLavoro, vista, azioni, box);
    return box;
}

} // namespace orv
