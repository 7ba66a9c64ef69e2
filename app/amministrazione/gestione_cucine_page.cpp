/*
 * Shows an administrator one card per company with its kitchen and starts a change on a tap; other
 * users get a single line of text. The stream of the current user's record drives aggiornaAccesso,
 * which opens or closes two live listeners, one on the register of companies and one on the
 * kitchens. Their answers replace the shared members and call disegna, which drops the old content
 * and builds it again from those members. A tap sets nothing but m_inSalvataggio here: the kitchen
 * shown changes when the listener delivers the new value.
 */
#include "amministrazione/gestione_cucine_page.h"

#include "amministrazione/dialog_cucina.h"
#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/db/query.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orv {

namespace {

// Holds one document per company. The document id is the company name, which is how disegna finds
// the kitchen of a card.
const QString kCollezioneCucine = QStringLiteral("cucineAziende");

// A white rounded card that runs its action on a tap.
class CardCucina : public AreaCliccabile {
public:
    using AreaCliccabile::AreaCliccabile;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(Qt::white);
        // A pen 1 wide is centred on the path, so the half pixel inset keeps the whole border
        // inside the widget instead of clipping its outer half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// A progress ring of 20 by 20, line width 2.
class Anello : public QWidget {
public:
    // The animation loops without end, one turn a second, and stops with the ring because it is
    // its child. A redraw of the page creates a new ring, which starts again from 0.
    explicit Anello(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(20, 20);
        auto *giro = new QVariantAnimation(this);
        giro->setStartValue(0.0);
        giro->setEndValue(360.0);
        giro->setDuration(1000);
        giro->setLoopCount(-1);
        connect(giro, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angolo = v.toReal();
            update();
        });
        giro->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign
        // makes the ring turn clockwise: at 90 degrees the start is -1440. The span of 270 * 16
        // leaves a quarter open, without which no rotation would be visible.
        p.drawArc(QRectF(2, 2, 16, 16), int(-m_angolo * 16), 270 * 16);
    }

private:
    qreal m_angolo = 0;
};

} // namespace

GestioneCucinePage::GestioneCucinePage(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("gestione_cucine_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *barraTitolo = new QHBoxLayout();
    barraTitolo->setContentsMargins(8, 8, 12, 8);
    TesselFlowIconButton::Settings s;
    s.icon = FFIcon{QStringLiteral("arrow_back"), 24, tema->primaryText()};
    s.buttonSize = 40;
    s.borderRadius = 20;
    // The callbacks hold a guarded pointer, which becomes null when the page is destroyed, so a
    // late tap or answer finds nothing to act on.
    QPointer<GestioneCucinePage> self(this);
    auto *indietro = new TesselFlowIconButton(
        s,
        [self]() -> QCoro::Task<void> {
            if (self)
                safePop(self);
            co_return;
        },
        this);
    indietro->setObjectName(QStringLiteral("gestione_cucine_indietro"));
    indietro->setToolTip(QStringLiteral("Indietro"));
    barraTitolo->addWidget(indietro);
    QLabel *titolo = testoConStile(QStringLiteral("Gestione cucine"), tema->headlineSmall(), this);
    titolo->setObjectName(QStringLiteral("titolo_pagina"));
    barraTitolo->addWidget(titolo, 1);
    col->addLayout(barraTitolo);

    // Must exist before the subscription and the first aggiornaAccesso below, because both can end
    // in disegna, which puts the content in here.
    m_corpo = new QVBoxLayout();
    m_corpo->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_corpo, 1);
    col->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));

    m_record = utenteCorrenteRecordStream().subscribe([self](const std::optional<UsersRecord> &) {
        if (self)
            self->aggiornaAccesso();
    });
    // Called directly as well, so the page has content even before the stream delivers a record. A
    // later record with the same role changes nothing.
    aggiornaAccesso();
}

// Compares the current role with the last one seen and acts only on a change. Since
// m_amministratore starts as nullopt, which equals neither true nor false, the first call goes
// through and draws the page.
void GestioneCucinePage::aggiornaAccesso() {
    const bool amministratore = isAmministratoreCorrente();
    if (m_amministratore == amministratore)
        return;
    // Stored before the listeners open, because disegna reads it: an answer arriving during the
    // opening would otherwise be drawn as for a user without access.
    m_amministratore = amministratore;
    if (amministratore)
        apriInterrogazioni();
    else {
        // Nobody else reads the register from this page.
        m_aziendeAscolto.reset();
        // Closing the listeners comes before clearing their data, so no further answer refills the
        // members. With both optionals empty, a role regained later starts again from the waiting
        // state.
        m_cucineAscolto.reset();
        m_aziende.reset();
        m_cucine.reset();
    }
    disegna();
}

// Opens both listeners side by side. They may answer in either order, and disegna shows the cards
// only once both have delivered.
void GestioneCucinePage::apriInterrogazioni() {
    QPointer<GestioneCucinePage> self(this);
    QueryOptions opzioni;
    // The cards follow this order, as the names are neither sorted nor regrouped afterwards.
    opzioni.queryBuilder = [](db::Query q) { return q.orderBy(QStringLiteral("azienda")); };
    m_aziendeAscolto = queryAziendePubblicheRecord(opzioni).subscribe(
        [self](const QList<AziendePubblicheRecord> &righe) {
            if (!self)
                return;
            QStringList aziende;
            for (const AziendePubblicheRecord &r : righe) {
                const QString nome = r.azienda();
                // "TUTTE" is an entry of the register that gets no card, and neither does a record
                // without a name.
                if (!nome.isEmpty() && nome != QLatin1String("TUTTE"))
                    aziende << nome;
            }
            // An empty list still counts as data for disegna, unlike the nullopt of a register not
            // read yet.
            self->m_aziende = aziende;
            self->disegna();
        },
        [self](const core::StreamError &) {
            if (!self)
                return;
            // Names already received stay in m_aziende, so statoQuery is given both facts: the
            // stream has ended and whether there is data.
            self->m_aziendeFallite = true;
            self->disegna();
        });
    m_cucineAscolto = firestore().listen(
        db::Query(db::CollectionReference(kCollezioneCucine)),
        [self](const db::QuerySnapshot &snapshot) {
            if (!self)
                return;
            QHash<QString, QString> mappa;
            QStringList valori;
            for (const db::DocumentSnapshot &doc : snapshot.docs) {
                // As stored, untrimmed; a value that is not a text reads as none.
                const QString cucina = doc.data().value(QStringLiteral("cucina")).toString();
                // Keyed by company for the cards, while valori keeps the bare kitchens in document
                // order, with repeats and empty texts, as the input of cucineNote.
                mappa.insert(doc.id(), cucina);
                valori << cucina;
            }
            self->m_cucine = mappa;
            self->m_valoriCucine = valori;
            self->disegna();
        },
        [self](const core::Error &errore) {
            // Read directly, not through the query layer: print its line here.
            detail::printQueryingError(db::CollectionReference(kCollezioneCucine), errore);
            if (!self)
                return;
            self->m_cucineFallite = true;
            self->disegna();
        });
}

// Rebuilds the content from the members. The checks go from access to the register to the
// kitchens, and the optionals are dereferenced only in the last branch, where statoQuery has
// returned null for both.
void GestioneCucinePage::disegna() {
    if (m_contenuto) {
        m_contenuto->hide();
        m_corpo->removeWidget(m_contenuto);
        // Deletion is deferred because disegna can be running inside the action of a card that
        // belongs to this very content.
        m_contenuto->deleteLater();
    }
    const auto tema = TesselFlowTheme::of(this);
    if (!m_amministratore.value_or(false)) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        QLabel *testo = testoConStile(QStringLiteral("Sezione riservata al ") +
                                          etichettaMansione(QStringLiteral("Amministratore")),
                                      tema->bodyMedium(), box);
        testo->setObjectName(QStringLiteral("gestione_cucine_riservata"));
        testo->setAlignment(Qt::AlignCenter);
        l->addWidget(testo, 0, Qt::AlignCenter);
        m_contenuto = box;
    } else if (QWidget *stato = statoQuery(m_aziendeFallite ? StatoConnessione::conclusa
                                                            : StatoConnessione::attiva,
                                           m_aziende.has_value(), this)) {
        m_contenuto = stato;
    } else if (QWidget *stato2 = statoQuery(m_cucineFallite ? StatoConnessione::conclusa
                                                            : StatoConnessione::attiva,
                                            m_cucine.has_value(), this)) {
        m_contenuto = stato2;
    } else {
        auto *scorri = new QScrollArea(this);
        scorri->setFrameShape(QFrame::NoFrame);
        scorri->setWidgetResizable(true);
        auto *lista = new QWidget(scorri);
        lista->setAutoFillBackground(false);
        auto *l = new QVBoxLayout(lista);
        l->setContentsMargins(12, 12, 12, 12);
        l->setSpacing(8);
        // Computed once per drawing and copied into each card's action, so an open change works
        // with the list as it was at the last redraw.
        const QStringList note = cucineNote(m_valoriCucine);
        QPointer<GestioneCucinePage> self(this);
        for (const QString &azienda : *m_aziende) {
            // A company without a document gives an empty text here, the same as one whose kitchen
            // is empty, and both read as having none.
            const QString cucina = m_cucine->value(azienda);
            auto *card = new CardCucina(
                [self, azienda, cucina, note]() -> QCoro::Task<void> {
                    // One change at a time for the whole page: while a company is being saved,
                    // taps on the other cards are ignored too.
                    if (!self || !self->m_inSalvataggio.isEmpty())
                        co_return;
                    // Marks the start and end of the saving. It owns copies of self and azienda
                    // because the redraw it causes replaces the card that was tapped.
                    const auto segna = [self, azienda](bool attivo) {
                        if (!self)
                            return;
                        self->m_inSalvataggio = attivo ? azienda : QString();
                        self->disegna();
                    };
                    QCoro::Task<void> cambio =
                        modificaCucinaAzienda(self, azienda, cucina, note, segna);
                    co_await std::move(cambio);
                },
                lista);
            card->setObjectName(QStringLiteral("card_cucina_") + azienda);
            card->setCursor(Qt::PointingHandCursor);
            auto *riga = new QHBoxLayout(card);
            riga->setContentsMargins(16, 10, 16, 10);
            auto *testi = new QVBoxLayout();
            testi->setSpacing(2);
            QLabel *nome = testoConStile(azienda, tema->bodyLarge(), card);
            testi->addWidget(nome);
            QLabel *sotto = testoConStile(
                cucina.isEmpty() ? QStringLiteral("Nessuna cucina — mensa disattivata")
                                 : QStringLiteral("Cucina: ") + cucina,
                tema->bodySmall().override({.color = tema->secondaryText()}), card);
            sotto->setObjectName(QStringLiteral("sottotitolo_cucina"));
            testi->addWidget(sotto);
            riga->addLayout(testi, 1);
            // The ring takes the place of the pencil on the card being saved; the others keep
            // their pencil although their taps are ignored meanwhile.
            if (m_inSalvataggio == azienda) {
                auto *anello = new Anello(card);
                anello->setObjectName(QStringLiteral("cucina_in_salvataggio"));
                riga->addWidget(anello);
            } else {
                riga->addWidget(
                    iconaWidget(FFIcon{QStringLiteral("edit"), 20, tema->secondaryText()}, card));
            }
            l->addWidget(card);
        }
        // Takes up the spare height, so a few cards stay at the top instead of spreading out.
        l->addStretch();
        scorri->setWidget(lista);
        m_contenuto = scorri;
    }
    m_corpo->addWidget(m_contenuto);
    m_contenuto->show();
}

} // namespace orv
