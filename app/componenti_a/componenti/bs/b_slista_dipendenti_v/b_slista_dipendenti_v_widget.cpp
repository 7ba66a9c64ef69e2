/*
 * Shows a live, searchable and sortable list of a company's employees and hands the chosen one to
 * a callback. A subscription fills m_persone; ricalcola then derives the visible rows from that
 * list, the search text and the order, and updates the keyed model behind the view. The view asks
 * scheda for cards, and a click on a card leads to scegli, which awaits the callback before
 * closing the sheet. Until the first answer a waiting widget stands in place of the list area.
 * Callbacks hold guarded pointers, because they may run after the sheet is gone.
 */
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/b_slista_dipendenti_v_widget.h"

#include "backend/backend.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

// The values are positional, so their order must match PersonaScelta. The last is the document's
// id, which stays the same when a name or number changes.
PersonaScelta personaDaUtente(const UsersRecord &u) {
    return {u.numeroID(), u.name(), u.surname(), u.quadro(), u.superiore(), u.reference().id()};
}

namespace {

// One person: the number badge, the name surname first, the superiors, a chevron.
class SchedaPersona : public AreaCliccabile {
public:
    SchedaPersona(const PersonaScelta &p, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent) {
        setObjectName(QStringLiteral("scelta_persona_") + QString::number(p.numero));
        const auto theme = TesselFlowTheme::of(parent);
        auto *riga = new QHBoxLayout(this);
        riga->setContentsMargins(12, 8, 12, 8);
        riga->setSpacing(12);
        auto *badge = new RiquadroNav(this);
        badge->riempimento = theme->accent2();
        badge->raggi = CornerRadii::all(20);
        badge->setFixedSize(40, 40);
        auto *lb = new QHBoxLayout(badge);
        lb->setContentsMargins(0, 0, 0, 0);
        lb->addWidget(testoConStile(QString::number(p.numero),
                                    theme->bodyMedium().override({.fontWeight = 700}), badge),
                      0, Qt::AlignCenter);
        riga->addWidget(badge);
        auto *testi = new QVBoxLayout;
        testi->setSpacing(2);
        auto *nome = testoConStile(
            p.cognomeNome(),
            theme->bodyLarge().override({.color = theme->tealPrimaryV2(), .fontWeight = 700}),
            this);
        nome->setObjectName(QStringLiteral("scelta_nome"));
        testi->addWidget(nome);
        const QString sotto = sottotitoloPersonaScelta(p);
        // With no subtitle the label is left out, so the name stands alone without an empty line
        // under it.
        if (!sotto.isEmpty())
            testi->addWidget(testoConStile(
                sotto, theme->bodySmall().override({.color = theme->secondaryText()}), this));
        riga->addLayout(testi, 1);
        riga->addWidget(
            iconaWidget(FFIcon{QStringLiteral("chevron_right"), 22, theme->secondaryText()}, this));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(QColor(0xF7, 0xF7, 0xF7));
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border within
        // the widget and sharp: at a width of 100 the path runs from 0.5 to 99.5, and the stroke
        // covers whole pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

BSlistaDipendentiVWidget::BSlistaDipendentiVWidget(QString azienda, SceltaDipendente onScelta,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_azienda(std::move(azienda))
    , m_onScelta(std::move(onScelta)) {
    setObjectName(QStringLiteral("scelta_dipendente_foglio"));
    setMinimumHeight(480);
    const auto theme = TesselFlowTheme::of(this);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(16, 8, 16, 8);
    colonna->setSpacing(10);

    auto *titolo = new QHBoxLayout;
    titolo->addWidget(
        testoConStile(QStringLiteral("Scegli il dipendente"), theme->titleMedium(), this), 1);
    // Shared by the callbacks below, each of which gets its own copy and tests it before touching
    // the sheet.
    QPointer<BSlistaDipendentiVWidget> self(this);
    auto *chiudi = new TesselFlowIconButton(
        {.icon = FFIcon{QStringLiteral("close"), 24, QColor(Qt::black)}},
        [self]() -> QCoro::Task<void> {
            if (self)
                ui::closeOverlay(self);
            co_return;
        },
        this);
    chiudi->setObjectName(QStringLiteral("scelta_chiudi"));
    chiudi->setToolTip(QStringLiteral("Chiudi"));
    titolo->addWidget(chiudi);
    colonna->addLayout(titolo);

    auto *campo = new QWidget(this);
    auto *lc = new QHBoxLayout(campo);
    lc->setContentsMargins(10, 0, 6, 0);
    lc->addWidget(iconaWidget(FFIcon{QStringLiteral("search"), 20, theme->secondaryText()}, campo));
    m_cerca = new QLineEdit(campo);
    m_cerca->setObjectName(QStringLiteral("scelta_cerca"));
    m_cerca->setPlaceholderText(QStringLiteral("Cerca per nome o ID…"));
    m_cerca->setFrame(false);
    m_cerca->setStyleSheet(QStringLiteral("background: transparent;"));
    lc->addWidget(m_cerca, 1);
    auto *pulisci = new QToolButton(campo);
    pulisci->setObjectName(QStringLiteral("scelta_pulisci"));
    pulisci->setToolTip(QStringLiteral("Pulisci"));
    pulisci->setAutoRaise(true);
    pulisci->setIcon(QIcon(iconPixmap(QStringLiteral("close"), 18, theme->secondaryText())));
    // Hidden while the search is empty; ricalcola shows it as soon as there is text.
    pulisci->hide();
    m_pulisci = pulisci;
    lc->addWidget(pulisci);
    campo->setFixedHeight(44);
    campo->setAutoFillBackground(true);
    QPalette pal = campo->palette();
    pal.setColor(QPalette::Window, QColor(0xF1, 0xF1, 0xF1));
    campo->setPalette(pal);
    colonna->addWidget(campo);
    // Clearing the field emits textChanged, so the list is recomputed through the same path as
    // typing.
    connect(pulisci, &QToolButton::clicked, m_cerca, &QLineEdit::clear);
    connect(m_cerca, &QLineEdit::textChanged, this, [self] {
        if (self)
            self->ricalcola();
    });

    m_attesa = statoQuery(StatoConnessione::inAttesa, false, this);
    colonna->addWidget(m_attesa, 1);

    m_area = new QWidget(this);
    auto *la = new QVBoxLayout(m_area);
    la->setContentsMargins(0, 0, 0, 0);
    auto *riga = new QHBoxLayout;
    m_contatore = testoConStile(QString(), theme->bodyMedium(), m_area);
    m_contatore->setObjectName(QStringLiteral("scelta_contatore"));
    riga->addWidget(m_contatore, 1);
    // A fixed-width slot for the order menu, so the counter beside it keeps its room whatever the
    // menu shows. Its layout must exist before costruisciOrdine runs, which adds the menu to it.
    m_postoOrdine = new QWidget(m_area);
    m_postoOrdine->setFixedWidth(190);
    new QHBoxLayout(m_postoOrdine);
    m_postoOrdine->layout()->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(m_postoOrdine);
    la->addLayout(riga);
    m_righe = new ui::KeyedListModel<PersonaScelta>(this);
    m_vista = new ui::LongListView(m_area);
    m_vista->setObjectName(QStringLiteral("scelta_elenco"));
    m_vista->setSpacing(8);
    m_vista->setListMargins(QMargins(0, 0, 0, 8));
    m_vista->setEstimatedRowHeight(64);
    m_vista->viewport()->setAutoFillBackground(false);
    {
        QPointer<BSlistaDipendentiVWidget> io(this);
        // Maps a row index to its person at the moment the card is made, so it reads the model's
        // current value. Once the sheet is gone it returns no widget.
        m_vista->setRowFactory([io](const QModelIndex &i, QWidget *parent) -> QWidget * {
            return io ? io->scheda(io->m_righe->value(i.row()), parent) : nullptr;
        });
    }
    m_vista->setModel(m_righe);
    la->addWidget(m_vista, 1);
    m_vuoto =
        testoConStile(QStringLiteral("Prova con un altro nome o con il numero ID."),
                      theme->bodyMedium().override({.color = theme->secondaryText()}), m_area);
    m_vuoto->setObjectName(QStringLiteral("scelta_vuoto"));
    m_vuoto->setAlignment(Qt::AlignCenter);
    la->addWidget(m_vuoto, 1);
    // The list area stays hidden until ricalcola has a first answer, so an empty list is not
    // mistaken for a search without results.
    m_area->hide();
    colonna->addWidget(m_area, 1);
    costruisciOrdine();

    const QString nomeAzienda = m_azienda;
    // Keeps listening after the first answer, so changes to the users reach the open sheet. In
    // Firestore an equality filter matches only documents that have the field, so a user lacking
    // onOff or noTimb does not appear.
    m_sottoscrizione =
        queryUsersRecord({.queryBuilder =
                              [nomeAzienda](db::Query q) {
                                  return q
                                      .where(db::FieldPath(QStringLiteral("azienda")),
                                             db::Op::Equal, db::Value(nomeAzienda))
                                      .where(db::FieldPath(QStringLiteral("onOff")), db::Op::Equal,
                                             db::Value(true))
                                      .where(db::FieldPath(QStringLiteral("noTimb")), db::Op::Equal,
                                             db::Value(false))
                                      .orderBy(db::FieldPath(QStringLiteral("surname")));
                              }})
            .subscribe(
                [self](const QList<UsersRecord> &utenti) {
                    if (!self)
                        return;
                    // Every answer carries the full list, so it replaces the previous one instead
                    // of being merged into it.
                    QList<PersonaScelta> persone;
                    for (const UsersRecord &u : utenti)
                        persone << personaDaUtente(u);
                    self->m_persone = persone;
                    self->ricalcola();
                },
                [self](const core::StreamError &) {
                    // Refused before its first answer: the read failure in place of the wait.
                    if (!self || self->m_persone || !self->m_attesa)
                        return;
                    QWidget *errore = statoQuery(StatoConnessione::conclusa, false, self);
                    // replaceWidget puts the error in the same layout position and returns the old
                    // layout item, which the caller must delete. The old widget is not deleted by
                    // this and is released on the next line.
                    delete self->layout()->replaceWidget(self->m_attesa, errore);
                    self->m_attesa->deleteLater();
                    // m_attesa now points to the error widget, so if an answer does arrive,
                    // ricalcola removes it just like the waiting one.
                    self->m_attesa = errore;
                });
}

// Builds the order menu with m_ordine as its current choice, after deleting any menu built before.
void BSlistaDipendentiVWidget::costruisciOrdine() {
    delete m_ordineWidget;
    QPointer<BSlistaDipendentiVWidget> self(this);
    auto *tendina = new TendinaPopup<OrdinamentoPersonale>(
        QStringLiteral("ordina"), m_ordine,
        {OrdinamentoPersonale::numeroId, OrdinamentoPersonale::cognome},
        [](const OrdinamentoPersonale &o) {
            return o == OrdinamentoPersonale::numeroId ? QStringLiteral("Numero ID")
                                                       : QStringLiteral("Cognome A→Z");
        },
        [self](const OrdinamentoPersonale &o) {
            if (!self)
                return;
            // Stored before the refresh is requested, because ricalcola reads the order from this
            // member.
            self->m_ordine = o;
            self->m_ordineDopo.chiedi();
        },
        false, m_postoOrdine);
    tendina->setObjectName(QStringLiteral("scelta_ordina"));
    m_postoOrdine->layout()->addWidget(tendina);
    m_ordineWidget = tendina;
}

// Recomputes everything shown from the search text, the order and the last list received. It may
// run before any answer, when the user is already typing: then only the clear button changes and
// the text is applied once the list arrives.
void BSlistaDipendentiVWidget::ricalcola() {
    m_pulisci->setVisible(!m_cerca->text().isEmpty());
    if (!m_persone)
        return;
    // The first answer removes the waiting or error widget and reveals the list area. Setting the
    // pointer to null makes later calls skip this step and tells the error callback that there is
    // nothing left to replace.
    if (m_attesa) {
        m_attesa->hide();
        m_attesa->deleteLater();
        m_attesa = nullptr;
        m_area->show();
    }
    const QString ricerca = m_cerca->text();
    const QList<PersonaScelta> mostrate = personeDaMostrare(m_ordine, ricerca, *m_persone);
    // A search of spaces alone does not count as a search for the counter, although the clear
    // button still appears for it.
    m_contatore->setText(contatorePersone(int(mostrate.size()), !ricerca.trimmed().isEmpty()));
    // Rows by the person's document: a search or a live change touches only
    // the rows it adds, drops or alters, and the view makes cards for those in view.
    QStringList chiavi;
    chiavi.reserve(mostrate.size());
    QSet<QString> viste;
    QSet<QString> cambiate;
    for (const PersonaScelta &p : mostrate) {
        // A person without a document key gets one from the number: 42 becomes "n42".
        QString chiave = p.chiave.isEmpty() ? QStringLiteral("n%1").arg(p.numero) : p.chiave;
        // Keys must be unique within the model, so repeats are lengthened: a second "n42" becomes
        // "n42+" and a third "n42++". The suffix follows the display order.
        while (viste.contains(chiave))
            chiave += QLatin1Char('+');
        viste.insert(chiave);
        // Compared with the model before it is updated, while it still holds the old values. A key
        // already present with a different person value, such as a corrected surname, is marked as
        // changed; a new key is not, since it has no earlier row.
        const int riga = m_righe->rowOf(chiave);
        if (riga >= 0 && !(m_righe->value(riga) == p))
            cambiate.insert(chiave);
        chiavi << chiave;
    }
    // chiavi and mostrate run in parallel: the key at position i belongs to the person at position
    // i.
    m_righe->update(chiavi, mostrate, cambiate);
    // The list and the hint share the same space, and exactly one of them is shown.
    m_vista->setVisible(!mostrate.isEmpty());
    m_vuoto->setVisible(mostrate.isEmpty());
}

// The card's action holds its own copy of the person, so a click reports who was on the card even
// if the list has changed since.
QWidget *BSlistaDipendentiVWidget::scheda(const PersonaScelta &p, QWidget *parent) {
    QPointer<BSlistaDipendentiVWidget> self(this);
    return new SchedaPersona(
        p,
        [self, p]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegli(p);
        },
        parent);
}

// The person is taken by value and the callback copied to a local, because the sheet and its
// members may be destroyed while the callback is awaited. An empty callback is allowed: the choice
// then simply closes the sheet.
QCoro::Task<void> BSlistaDipendentiVWidget::scegli(PersonaScelta p) {
    QPointer<BSlistaDipendentiVWidget> self(this);
    const SceltaDipendente onScelta = m_onScelta;
    if (onScelta)
        co_await onScelta(p.numero, p.nomeCognome());
    // Closed once the opener has the choice, by click or key alike; not when
    // the sheet went away meanwhile.
    if (self && self->isVisible())
        ui::closeOverlayAfterChoice(self);
}

QString BSlistaDipendentiVWidget::contatore() const {
    return m_contatore->text();
}
QList<QWidget *> BSlistaDipendentiVWidget::schede() const {
    return m_vista->rowWidgets();
}
// Reads the model and not the view, so it also returns people whose cards have not been made, in
// the order shown.
QList<PersonaScelta> BSlistaDipendentiVWidget::mostrate() const {
    return m_righe->values();
}

// Paints the sheet's own white background with rounded corners, since apriSceltaDipendente asks
// for a transparent overlay behind it.
void BSlistaDipendentiVWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

// The task ends when the awaited bottom sheet does; the choice itself arrives through onScelta, so
// closing without choosing leaves the callback uncalled.
QCoro::Task<void> apriSceltaDipendente(QWidget *context, QString azienda,
                                       SceltaDipendente onScelta) {
    ui::OverlayOptions opzioni;
    opzioni.placement = ui::OverlayPlacement::bottomSheet;
    opzioni.transparentBackground = true;
    co_await ui::showBottomSheet(
        context, new BSlistaDipendentiVWidget(std::move(azienda), std::move(onScelta)), opzioni);
}

} // namespace orv
