/*
 * Builds the dialogs that create an assignment, pick a date, revoke an assignment and list opened
 * documents, with the coroutines that show them and hand back typed results. The three input
 * dialogs keep their state in members, and a choice changes a member and then calls a redraw
 * method, which empties its section and builds it again from that state. Confirming checks the
 * state first: a problem shows a message and leaves the dialog open, otherwise the dialog closes
 * with a QVariant. The opening coroutines convert that value, so closing without one reaches the
 * caller as no result.
 */
#include "amministrazione/consulenti/dialoghi_incarichi.h"

#include "amministrazione/normativa/logica_normativa.h"
#include "components/navigazione/componenti_condivisi.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "rspp/popup_mattoni/lista_scelta_lunga.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/popup_mattoni.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Bounds of the date pickers in both dialogs that ask for a day.
const QDate kPrimoGiorno(2000, 1, 1);
const QDate kUltimoGiorno(2100, 1, 1);
const QColor kGiallo(0xFBE38B);

// Empties a section: its widgets go (later, a click may still be running in one).
void svuota(QVBoxLayout *box) {
    // takeAt hands over the layout item but not its widget, so both need disposing of. Hiding at
    // once keeps the old widgets from showing beside the new ones until the event loop deletes
    // them.
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *l = item->layout()) {
            // A row layout put straight into a section, like the one holding the figure chips, has
            // no widget of its own, so its widgets must be taken out one by one. This goes one
            // level deep; layouts inside a widget go with that widget.
            while (QLayoutItem *dentro = l->takeAt(0)) {
                if (QWidget *w = dentro->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete dentro;
            }
        }
        // For a nested row the item is the layout itself, so this also deletes the emptied layout.
        delete item;
    }
}

// Returns the layout of a new, empty wrapper widget added to the column. The wrapper holds the
// section's place, so its contents can be emptied and rebuilt without disturbing the order of what
// stands above and below.
QVBoxLayout *sezione(QVBoxLayout *colonna, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    colonna->addWidget(box);
    return l;
}

QLabel *testo(const QString &t, QWidget *parent, const QString &nome = {}, bool grassetto = false,
              int pt = 13) {
    auto *l = new QLabel(t, parent);
    // Names, companies and document titles come from data; plain text shows any markup in them
    // literally instead of rendering it.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(grassetto);
    l->setFont(f);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

QWidget *titolo(const QString &t, QWidget *parent) {
    QLabel *l = testo(t, parent, QStringLiteral("titolo_popup"), true, 17);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// An unset day is shown as a dash; a set one goes through its ISO form, which is what giornoIt
// takes.
QString giornoMostrato(const std::optional<QDate> &giorno) {
    return giorno ? giornoIt(giornoIso(*giorno)) : QStringLiteral("—");
}

// Puts the content in a frameless scroll area of fixed height. The scroll area becomes the owner
// of the content.
QWidget *scorrevole(QWidget *contenuto, int altezza) {
    auto *s = new QScrollArea;
    s->setWidget(contenuto);
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the background fill on for the widget it receives;
    // before it, the setting would be overwritten and the content would cover the popup's own
    // background.
    contenuto->setAutoFillBackground(false);
    s->setFixedHeight(altezza);
    return s;
}

// Shows a popup and waits for it to close, then reads its result as T. An invalid QVariant, or one
// that cannot become a T, gives nullopt, so callers need no separate check for a dismissed dialog.
// T must therefore match what the dialog's confirm method passes to chiudiPopup.
template <typename T> QCoro::Task<std::optional<T>> mostra(QWidget *context, QWidget *popup) {
    QCoro::Task<QVariant> attesa = mostraPopupRspp(context, popup);
    const QVariant v = co_await std::move(attesa);
    if (!v.isValid() || !v.canConvert<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}

} // namespace

// Lays out the numbered steps once, with the parts that change left as empty sections for the
// redraw methods to fill. Both the internal and the external panel are built here and later only
// shown or hidden, so text typed in one survives a switch to the other. The start day begins as
// today, taken from the application clock.
PopupNuovoIncarico::PopupNuovoIncarico(QList<Candidato> candidati, QStringList aziende,
                                       QWidget *parent)
    : QWidget(parent)
    , m_candidati(std::move(candidati))
    , m_aziende(std::move(aziende))
    , m_dal(core::clock().today()) {
    setObjectName(QStringLiteral("popup_nuovo_incarico"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(titolo(QStringLiteral("Nuovo incarico"), this));

    auto *corpo = new QWidget;
    auto *c = new QVBoxLayout(corpo);
    c->setContentsMargins(0, 0, 6, 0);
    c->setSpacing(10);
    c->addWidget(new TitoloSezionePopup(QStringLiteral("1 · Azienda"), corpo));
    m_boxAziende = sezione(c, corpo);
    c->addWidget(new TitoloSezionePopup(QStringLiteral("2 · Figura (una o più)"), corpo));
    m_boxFigure = sezione(c, corpo);
    m_boxChi = sezione(c, corpo);

    m_interno = new QWidget(corpo);
    auto *ci = new QVBoxLayout(m_interno);
    ci->setContentsMargins(0, 0, 0, 0);
    ci->setSpacing(8);
    // Created once and left out of the redraws: typing calls ridisegnaInterno, and rebuilding the
    // field there would lose the text and the cursor at each keystroke.
    m_cerca = new QLineEdit(m_interno);
    m_cerca->setObjectName(QStringLiteral("cerca_dipendente"));
    ci->addWidget(new CampoTestoPopup(
        m_cerca, QStringLiteral("cerca per nome o email"),
        [this](const QString &) { ridisegnaInterno(); }, m_interno));
    m_boxDipendenti = sezione(ci, m_interno);
    // Also permanent; its rows are replaced through mostra(). The callback receives the key of the
    // tapped row, which is looked up in m_trovati, the map filled together with the rows now on
    // display.
    m_listaDipendenti = new ListaSceltaLungaPopup(
        QStringLiteral("Nessun dipendente nel tuo perimetro"),
        FFIcon{QStringLiteral("person"), 18, QColor(Qt::black)},
        [this](const QString &chiave) {
            m_dipendente = m_trovati.value(chiave);
            ridisegnaInterno();
        },
        m_interno);
    m_listaDipendenti->setObjectName(QStringLiteral("lista_dipendenti"));
    m_listaDipendenti->setFixedHeight(150);
    ci->addWidget(m_listaDipendenti);
    c->addWidget(m_interno);

    m_esterno = new QWidget(corpo);
    auto *ce = new QVBoxLayout(m_esterno);
    ce->setContentsMargins(0, 0, 0, 0);
    ce->setSpacing(8);
    ce->addWidget(new IstruzionePopup(
        QStringLiteral("Il consulente riceve per email un codice per iscriversi; da quel momento "
                       "vede i documenti delle aziende che segue."),
        m_esterno));
    m_nome = new QLineEdit(m_esterno);
    m_nome->setObjectName(QStringLiteral("nome_esterno"));
    ce->addWidget(new CampoTestoPopup(m_nome, QStringLiteral("nome e cognome"), {}, m_esterno));
    m_studio = new QLineEdit(m_esterno);
    m_studio->setObjectName(QStringLiteral("studio_esterno"));
    ce->addWidget(new CampoTestoPopup(m_studio, QStringLiteral("ragione sociale (facoltativa)"), {},
                                      m_esterno));
    m_email = new QLineEdit(m_esterno);
    m_email->setObjectName(QStringLiteral("email_esterno"));
    // Each change of the email runs ridisegnaEsterno, so the note about an existing account
    // follows the typing.
    ce->addWidget(new CampoTestoPopup(
        m_email, QStringLiteral("email"), [this](const QString &) { ridisegnaEsterno(); },
        m_esterno));
    m_boxGiaDi = sezione(ce, m_esterno);
    c->addWidget(m_esterno);

    c->addWidget(new TitoloSezionePopup(QStringLiteral("4 · Quando"), corpo));
    m_boxQuando = sezione(c, corpo);
    c->addStretch(1);
    // The steps scroll while the title and the confirm button, added to the outer column, stay in
    // view.
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(corpo);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    corpo->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    m_boxBottone = sezione(col, this);

    // These calls come last because they use widgets from all over the layout: ridisegnaChi shows
    // and hides both panels and refreshes their contents, and ridisegnaQuando also fills the
    // button section. Moved above the creation of those members, they would work on pointers not
    // yet set.
    ridisegnaAziende();
    ridisegnaFigure();
    ridisegnaChi();
    ridisegnaQuando();
}

// Gathers the form as it stands, without checking it. The external fields are copied even when the
// internal choice is active, and uid is empty when no employee is chosen, so the readers of the
// result have to go by tipo.
NuovoIncarico PopupNuovoIncarico::valori() const {
    NuovoIncarico n;
    n.aziende = QStringList(m_aziendeScelte.begin(), m_aziendeScelte.end());
    // The chosen companies sit in a set, which has no dependable order; sorting makes the same
    // choice give the same list each time.
    n.aziende.sort();
    // Walking the assignable figures rather than the chosen set puts the result in that fixed
    // order, whatever order they were ticked in, and leaves out anything not assignable.
    for (const QString &f : figureAssegnabili()) {
        if (m_figure.contains(f))
            n.figure << f;
    }
    n.tipo = m_tipo;
    n.uid = m_dipendente ? m_dipendente->uid : QString();
    n.email = m_email->text();
    n.nome = m_nome->text();
    n.studio = m_studio->text();
    n.dal = m_dal;
    n.al = m_al;
    n.nominaIl = m_nominaIl;
    return n;
}

// Rebuilds the company list from m_aziendeScelte, the single record of what is ticked. A tick
// updates the set first and then redraws, so the list shows the new state.
void PopupNuovoIncarico::ridisegnaAziende() {
    svuota(m_boxAziende);
    auto *lista = new ListaSelezionePopup(m_aziende, std::nullopt, m_aziendeScelte,
                                          QStringLiteral("Nessuna azienda"),
                                          [this](const QString &azienda, bool scelta) {
                                              if (scelta)
                                                  m_aziendeScelte.insert(azienda);
                                              else
                                                  m_aziendeScelte.remove(azienda);
                                              ridisegnaAziende();
                                              // The employees on offer are worked out from the
                                              // chosen companies, so their list must follow each
                                              // tick.
                                              ridisegnaInterno();
                                          });
    lista->setObjectName(QStringLiteral("lista_aziende"));
    lista->setFixedHeight(130);
    m_boxAziende->addWidget(lista);
}

// Draws one chip for each assignable figure and, under them, a note with what the ticked ones give
// access to. Several figures can be on at once, since a tap only flips its own entry in m_figure.
void PopupNuovoIncarico::ridisegnaFigure() {
    svuota(m_boxFigure);
    auto *riga = new QHBoxLayout();
    riga->setSpacing(6);
    QStringList righe;
    for (const QString &f : figureAssegnabili()) {
        const bool scelta = m_figure.contains(f);
        auto *chip =
            new RiquadroPopup(scelta ? kGiallo : QColor(Qt::white), Qt::black, 1.5, 14, nullptr);
        chip->setObjectName(QStringLiteral("scegli_figura_") + f);
        chip->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(chip);
        h->setContentsMargins(8, 6, 10, 6);
        h->setSpacing(4);
        h->addWidget(iconaWidget(
            FFIcon{scelta ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                   16, QColor(Qt::black)},
            chip));
        h->addWidget(testo(etichettaFigura(f), chip, {}, true, 12));
        chip->setAzione([this, f] {
            if (m_figure.contains(f))
                m_figure.remove(f);
            else
                m_figure.insert(f);
            // This rebuild discards the very chip whose action is running. It works because svuota
            // defers the deletion until control is back in the event loop.
            ridisegnaFigure();
        });
        riga->addWidget(chip);
        if (scelta)
            righe << accessiFigura(f);
    }
    riga->addStretch(1);
    m_boxFigure->addLayout(riga);
    // With no figure ticked there is nothing to explain, so the note is left out rather than shown
    // empty.
    if (!righe.isEmpty()) {
        auto *linee = new IstruzionePopup(righe.join(QLatin1Char('\n')));
        linee->setObjectName(QStringLiteral("accessi_figure"));
        m_boxFigure->addWidget(linee);
    }
}

// Draws the choice between internal staff and external collaborator and brings both panels in line
// with it. An empty m_tipo, the state before any choice, selects neither option and leaves both
// panels hidden.
void PopupNuovoIncarico::ridisegnaChi() {
    svuota(m_boxChi);
    QWidget *scelta = SceltaSingolaPopup<QString>(
        QStringLiteral("3 · Chi"), {QStringLiteral("interno"), QStringLiteral("esterno")},
        [](const QString &t) {
            return t == QLatin1String("interno") ? QStringLiteral("Personale interno")
                                                 : QStringLiteral("Collaboratore esterno");
        },
        m_tipo.isEmpty() ? std::nullopt : std::optional<QString>(m_tipo),
        [this](const QString &t) {
            m_tipo = t;
            // Choosing a type, even the same one again, drops the chosen employee, so an internal
            // account cannot stay behind in the uid of an external assignment.
            m_dipendente.reset();
            ridisegnaChi();
            // The text on the signed nomination names a different term for each type, so the date
            // section is redrawn too.
            ridisegnaQuando();
        });
    scelta->setObjectName(QStringLiteral("scelta_chi"));
    m_boxChi->addWidget(scelta);
    m_interno->setVisible(m_tipo == QLatin1String("interno"));
    m_esterno->setVisible(m_tipo == QLatin1String("esterno"));
    ridisegnaInterno();
    ridisegnaEsterno();
}

// Has two faces. With an employee chosen it shows a card with a remove button and hides search and
// list; otherwise it fills the list with the candidates that match the chosen companies and the
// search text.
void PopupNuovoIncarico::ridisegnaInterno() {
    svuota(m_boxDipendenti);
    // Hides the widget that holds the field, not just the field, so no empty frame remains above
    // the card.
    m_cerca->parentWidget()->setVisible(!m_dipendente);
    m_listaDipendenti->setVisible(!m_dipendente);
    if (m_dipendente) {
        auto *riga = new RiquadroPopup(kCremaPopup, Qt::black, 1.5, 12, nullptr);
        riga->setObjectName(QStringLiteral("dipendente_scelto"));
        auto *h = new QHBoxLayout(riga);
        h->setContentsMargins(12, 8, 8, 8);
        h->addWidget(iconaWidget(FFIcon{QStringLiteral("person"), 18, QColor(Qt::black)}, riga));
        auto *nomi = new QVBoxLayout();
        nomi->addWidget(testo(m_dipendente->nome, riga, {}, true));
        nomi->addWidget(testo(m_dipendente->studio, riga));
        h->addLayout(nomi, 1);
        auto *togli = new RiquadroPopup(Qt::white, Qt::black, 1, 12, riga);
        togli->setObjectName(QStringLiteral("togli_dipendente"));
        togli->setFixedSize(28, 28);
        auto *th = new QHBoxLayout(togli);
        th->setContentsMargins(4, 4, 4, 4);
        th->addWidget(iconaWidget(FFIcon{QStringLiteral("close"), 16, QColor(Qt::black)}, togli));
        togli->setAzione([this] {
            // Clearing the choice and redrawing brings back search and list; the search text was
            // never touched, so the earlier filter applies again.
            m_dipendente.reset();
            ridisegnaInterno();
        });
        h->addWidget(togli);
        m_boxDipendenti->addWidget(riga);
        return;
    }
    // Filled only while shown: the dialog opens without a row.
    m_trovati.clear();
    // The type is checked here because this method also runs when the panel is hidden, from the
    // constructor and on each company tick.
    if (m_tipo != QLatin1String("interno")) {
        m_listaDipendenti->mostra({}, {});
        return;
    }
    // Both sides are lowercased and the outer spaces dropped, so typing " AN " looks for "an"
    // anywhere in the name or the email. An empty search lets all candidates through.
    const QString cerca = m_cerca->text().trimmed().toLower();
    const QStringList scelte(m_aziendeScelte.begin(), m_aziendeScelte.end());
    // Keyed by account, so a new search keeps the rows it still shows.
    QStringList chiavi;
    QStringList etichette;
    for (const Candidato &c : candidatiInterni(m_candidati, scelte)) {
        if (!cerca.isEmpty() && !c.nome.toLower().contains(cerca) &&
            !c.email.toLower().contains(cerca))
            continue;
        // One account can appear in more than one candidate, yet each row needs its own key. The
        // first takes the plain uid and later ones a number: three rows for account "a" become
        // "a", "a#2" and "a#3". Without this a later row would overwrite an earlier one in
        // m_trovati, and tapping either would choose the same candidate.
        QString chiave = c.uid;
        for (int n = 2; m_trovati.contains(chiave); ++n)
            chiave = c.uid + QLatin1Char('#') + QString::number(n);
        m_trovati.insert(chiave, c);
        chiavi << chiave;
        etichette << c.nome + QStringLiteral(" · ") + c.studio;
    }
    // Keys and labels are parallel lists: the same position in both describes one row.
    m_listaDipendenti->mostra(chiavi, etichette);
}

// Tells the user when the typed email already belongs to a known candidate. It is information
// only: it changes no field and does not block the confirmation.
void PopupNuovoIncarico::ridisegnaEsterno() {
    svuota(m_boxGiaDi);
    const std::optional<Candidato> gia = candidatoConEmail(m_candidati, m_email->text());
    if (!gia)
        return;
    auto *l = new IstruzionePopup(QStringLiteral("Questa email è già di ") + gia->nome +
                                  QStringLiteral(" (") + gia->studio +
                                  QStringLiteral("): l'incarico va a quell'account."));
    l->setObjectName(QStringLiteral("gia_di"));
    m_boxGiaDi->addWidget(l);
}

// Rebuilds the three date rows, the text on the signed nomination and the confirm button. The
// number given to each row, 0 for the start, 1 for the end and 2 for the nomination, is the one
// scegliGiorno uses to find the member to change.
void PopupNuovoIncarico::ridisegnaQuando() {
    svuota(m_boxQuando);
    auto riga = [this](int quale, const QString &etichetta, const std::optional<QDate> &giorno,
                       const QString &nome) {
        auto *r = new RiquadroPopup(kCremaPopup, Qt::black, 1.5, 12, nullptr);
        r->setObjectName(nome);
        r->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(r);
        h->setContentsMargins(12, 8, 8, 8);
        h->addWidget(testo(etichetta, r), 1);
        h->addWidget(testo(giornoMostrato(giorno), r, nome + QStringLiteral("_testo"), true));
        // Only the end and the nomination can be cleared, and only once set; the start day offers
        // no remove button. A row without that button shows a calendar icon in its place.
        if (quale > 0 && giorno) {
            auto *togli = new RiquadroPopup(Qt::white, Qt::black, 1, 12, r);
            togli->setObjectName(QStringLiteral("togli_") + nome);
            togli->setFixedSize(28, 28);
            auto *th = new QHBoxLayout(togli);
            th->setContentsMargins(4, 4, 4, 4);
            th->addWidget(
                iconaWidget(FFIcon{QStringLiteral("close"), 16, QColor(Qt::black)}, togli));
            togli->setAzione([this, quale] {
                (quale == 1 ? m_al : m_nominaIl).reset();
                ridisegnaQuando();
            });
            h->addWidget(togli);
        } else {
            h->addWidget(
                iconaWidget(FFIcon{QStringLiteral("calendar_today"), 18, QColor(Qt::black)}, r));
        }
        QPointer<PopupNuovoIncarico> self(this);
        r->setAzione([self, quale] {
            // The task is dropped on purpose: a QCoro coroutine starts at once and runs on without
            // its Task object, and scegliGiorno does its own redraw when the picker closes.
            if (self)
                static_cast<void>(self->scegliGiorno(quale));
        });
        return r;
    };
    m_boxQuando->addWidget(riga(0, QStringLiteral("dal"), m_dal, QStringLiteral("giorno_dal")));
    m_boxQuando->addWidget(
        riga(1, QStringLiteral("al (vuoto = senza scadenza)"), m_al, QStringLiteral("giorno_al")));
    // The wording says 30 days for internal staff and one week in any other case, including before
    // a type has been chosen.
    m_boxQuando->addWidget(new IstruzionePopup(
        QStringLiteral("La data della nomina firmata (art. 28 GDPR). Senza, l'incarico parte "
                       "comunque: ") +
        (m_tipo == QLatin1String("interno") ? QStringLiteral("30 giorni")
                                            : QStringLiteral("una settimana")) +
        QStringLiteral(" per registrarla, poi si sospende. Il file si carica nell'archivio, "
                       "categoria «nomine».")));
    m_boxQuando->addWidget(
        riga(2, QStringLiteral("nomina firmata il"), m_nominaIl, QStringLiteral("giorno_nomina")));

    // The button is rebuilt along with the dates because its label depends on m_nominaIl: without
    // a nomination date it warns that the nomination is still to be registered.
    svuota(m_boxBottone);
    auto *crea = new BottoneRossoPopup(m_nominaIl ? QStringLiteral("CREA")
                                                  : QStringLiteral("CREA (NOMINA DA REGISTRARE)"),
                                       false, [this] { conferma(); });
    crea->setObjectName(QStringLiteral("crea_incarico"));
    crea->principaleDi(this);
    m_boxBottone->addWidget(crea);
}

// Opens the picker on the day already set, or on today when there is none, and stores the answer
// in the member that quale stands for.
QCoro::Task<void> PopupNuovoIncarico::scegliGiorno(int quale) {
    QPointer<PopupNuovoIncarico> self(this);
    std::optional<QDate> &giorno = quale == 0 ? m_dal : quale == 1 ? m_al : m_nominaIl;
    const QDate iniziale = giorno.value_or(core::clock().today());
    QCoro::Task<std::optional<QDate>> scelta =
        ui::showDatePicker(this, iniziale, kPrimoGiorno, kUltimoGiorno);
    const std::optional<QDate> scelto = co_await std::move(scelta);
    // The dialog may be destroyed while the picker is open, so self is tested before any member is
    // touched. A cancelled picker leaves the earlier day as it was.
    if (!self || !scelto)
        co_return;
    (quale == 0 ? m_dal : quale == 1 ? m_al : m_nominaIl) = *scelto;
    ridisegnaQuando();
}

// Checks and converts the same snapshot of the form, so what was validated is what gets sent. The
// resulting map is what apriNuovoIncarico returns to its caller.
void PopupNuovoIncarico::conferma() {
    const NuovoIncarico n = valori();
    if (const std::optional<QString> errore = controllaNuovoIncarico(n)) {
        snackPopup(this, *errore);
        return;
    }
    chiudiPopup(this, QVariant::fromValue(argomentiNuovoIncarico(n)));
}

// Asks for a single day under a title given by the caller. The optional limit is a day in ISO form
// that the chosen one must come after; without it any day in the picker's range is accepted.
PopupDataIncarico::PopupDataIncarico(const QString &titolo, std::optional<QString> limite,
                                     QWidget *parent)
    : QWidget(parent)
    , m_titolo(titolo)
    , m_limite(std::move(limite)) {
    setObjectName(QStringLiteral("popup_data_incarico"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(10);
    ridisegna();
}

// Empties and refills the whole dialog, title included, since the only thing that changes is the
// label of the date entry. Widgets made without a parent are adopted by the dialog when they enter
// its layout.
void PopupDataIncarico::ridisegna() {
    svuota(m_box);
    m_box->addWidget(orv::titolo(m_titolo, nullptr));
    QPointer<PopupDataIncarico> self(this);
    auto *voce = new VoceMenuPopup(
        m_giorno ? giornoMostrato(m_giorno) : QStringLiteral("scegli la data"), [self] {
            if (self)
                static_cast<void>(self->scegli());
        });
    voce->setObjectName(QStringLiteral("scegli_data"));
    m_box->addWidget(voce);
    auto *b = new BottoneRossoPopup(QStringLiteral("CONFERMA"), false, [this] { conferma(); });
    b->setObjectName(QStringLiteral("conferma_data"));
    b->principaleDi(this);
    m_box->addWidget(b);
}

QCoro::Task<void> PopupDataIncarico::scegli() {
    QPointer<PopupDataIncarico> self(this);
    QCoro::Task<std::optional<QDate>> scelta = ui::showDatePicker(
        this, m_giorno.value_or(core::clock().today()), kPrimoGiorno, kUltimoGiorno);
    // As in the other dialog, nothing of this object may be used after the wait until self has
    // been checked, and a cancelled picker changes nothing.
    const std::optional<QDate> scelto = co_await std::move(scelta);
    if (!self || !scelto)
        co_return;
    m_giorno = *scelto;
    ridisegna();
}

void PopupDataIncarico::conferma() {
    if (!m_giorno) {
        snackPopup(this, QStringLiteral("Scegli la data"));
        return;
    }
    // Compares ISO texts, whose year-month-day order sorts like the dates themselves. The limit
    // itself is refused: with a limit of 2030-05-10 the first accepted day is 2030-05-11.
    if (m_limite && !(giornoIso(*m_giorno) > *m_limite)) {
        snackPopup(this, QStringLiteral("La nuova fine deve essere dopo il ") + giornoIt(m_limite));
        return;
    }
    chiudiPopup(this, QVariant::fromValue(*m_giorno));
}

// Starts with all the companies ticked, so confirming without touching the list revokes the whole
// assignment. The set is filled from m_aziende because the parameter has already been moved from;
// m_aziende must therefore stay declared before m_scelte in the class.
PopupRevocaIncarico::PopupRevocaIncarico(QStringList aziende, QWidget *parent)
    : QWidget(parent)
    , m_aziende(std::move(aziende))
    , m_scelte(m_aziende.begin(), m_aziende.end()) {
    setObjectName(QStringLiteral("popup_revoca_incarico"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(10);
    ridisegna();
}

// Rebuilds the dialog from m_scelte and m_motivo after each choice, so the ticks survive a change
// of reason and the other way round.
void PopupRevocaIncarico::ridisegna() {
    svuota(m_box);
    m_box->addWidget(orv::titolo(QStringLiteral("Revoca incarico"), nullptr));
    m_box->addWidget(new IstruzionePopup(
        QStringLiteral("Su quali aziende: tutte revoca l'incarico; solo alcune lo lascia sulle "
                       "altre. L'accesso si spegne subito dove è tolto.")));
    // With a single company there is nothing to choose: the list is left out and the company stays
    // in m_scelte from the constructor.
    if (m_aziende.size() > 1) {
        auto *lista = new ListaSelezionePopup(m_aziende, std::nullopt, m_scelte,
                                              QStringLiteral("Nessuna azienda"),
                                              [this](const QString &azienda, bool scelta) {
                                                  if (scelta)
                                                      m_scelte.insert(azienda);
                                                  else
                                                      m_scelte.remove(azienda);
                                                  ridisegna();
                                              });
        lista->setObjectName(QStringLiteral("aziende_revoca"));
        // Grows with the number of companies up to four rows: two give 96 pixels, four or more
        // give 184.
        lista->setFixedHeight(44 * int(std::min<qsizetype>(m_aziende.size(), 4)) + 8);
        m_box->addWidget(lista);
    }
    QWidget *motivo = SceltaSingolaPopup<QString>(
        QStringLiteral("Motivo"), motiviRevoca(),
        [](const QString &m) { return etichettaMotivo(m); },
        m_motivo.isEmpty() ? std::nullopt : std::optional<QString>(m_motivo),
        [this](const QString &m) {
            m_motivo = m;
            ridisegna();
        });
    motivo->setObjectName(QStringLiteral("scelta_motivo"));
    m_box->addWidget(motivo);
    auto *b = new BottoneRossoPopup(QStringLiteral("REVOCA"), false, [this] { conferma(); });
    b->setObjectName(QStringLiteral("conferma_revoca"));
    b->principaleDi(this);
    m_box->addWidget(b);
}

// Needs a reason and at least one company. The reason is tested first, so with both lacking the
// user sees that message first.
void PopupRevocaIncarico::conferma() {
    if (m_motivo.isEmpty()) {
        snackPopup(this, QStringLiteral("Scegli il motivo"));
        return;
    }
    if (m_scelte.isEmpty()) {
        snackPopup(this, QStringLiteral("Scegli almeno un'azienda"));
        return;
    }
    // The set gives no order, so the names are sorted before they leave the dialog.
    QStringList aziende(m_scelte.begin(), m_scelte.end());
    aziende.sort();
    // apriRevocaIncarico reads these two keys by name; a key changed on one side only would give
    // an empty value there, with no error.
    chiudiPopup(this, QVariantMap{{QStringLiteral("motivo"), m_motivo},
                                  {QStringLiteral("aziende"), aziende}});
}

// Builds the read-only content about one person's openings: a summary line and, below it, a
// scrolling list in the order of the summary. The number in the line is the full count, so it can
// be higher than the rows listed.
QWidget *popupAperture(const QString &nome, const RiassuntoAperture &riassunto) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("popup_aperture"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(titolo(QStringLiteral("Cosa ha aperto · ") + nome, box));
    QLabel *riga =
        testo(riassunto.numero > 0
                  ? QString::number(riassunto.numero) +
                        QStringLiteral(" aperture · ultimo accesso ") + dataOraIt(*riassunto.ultima)
                  : QStringLiteral("Nessuna apertura di documenti personali registrata."),
              box, QStringLiteral("riassunto_aperture"));
    col->addWidget(riga);
    auto *elenco = new QWidget;
    auto *ec = new QVBoxLayout(elenco);
    ec->setContentsMargins(0, 0, 0, 0);
    ec->setSpacing(6);
    int i = 0;
    for (const Apertura &a : riassunto.aperture) {
        auto *r = new QWidget(elenco);
        r->setObjectName(QStringLiteral("apertura_%1").arg(i++));
        auto *h = new QHBoxLayout(r);
        h->setContentsMargins(0, 2, 0, 2);
        // Three actions have their own icon; any other value falls back to the eye, so a new kind
        // of action still gets a row.
        const QString icona = a.azione == QLatin1String("scarica")     ? QStringLiteral("download")
                              : a.azione == QLatin1String("condividi") ? QStringLiteral("share")
                              : a.azione == QLatin1String("sibe") ? QStringLiteral("auto_awesome")
                                                                  : QStringLiteral("visibility");
        h->addWidget(iconaWidget(FFIcon{icona, 18, QColor(Qt::black)}, r), 0, Qt::AlignTop);
        auto *t = new QVBoxLayout();
        t->setSpacing(0);
        // An opening without a title shows its category in the title's place, and the line below
        // repeats the category in any case.
        t->addWidget(testo(a.titolo.isEmpty() ? a.categoria : a.titolo, r, {}, true));
        t->addWidget(testo(a.azienda + QStringLiteral(" · ") + a.categoria + QStringLiteral(" · ") +
                               dataOraIt(a.quando),
                           r, {}, false, 11));
        h->addLayout(t, 1);
        ec->addWidget(r);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    ec->addStretch(1);
    col->addWidget(scorrevole(elenco, 320), 1);
    return box;
}

// Takes the lists by value, because a coroutine's parameters live in its own frame, and moves them
// into the dialog. Returns nullopt when the dialog is closed without confirming.
QCoro::Task<std::optional<ResultMap>>
apriNuovoIncarico(QWidget *context, QList<Candidato> candidati, QStringList aziende) {
    auto *cornice = new CornicePopup(
        {new PopupNuovoIncarico(std::move(candidati), std::move(aziende))}, 360, true);
    QCoro::Task<std::optional<ResultMap>> attesa = mostra<ResultMap>(context, cornice);
    co_return co_await std::move(attesa);
}

// The day comes back only after the dialog's own check against limite, so the caller gets one past
// the limit or nullopt.
QCoro::Task<std::optional<QDate>> apriDataIncarico(QWidget *context, QString titolo,
                                                   std::optional<QString> limite) {
    auto *cornice =
        new CornicePopup({new PopupDataIncarico(titolo, std::move(limite))}, 320, false);
    QCoro::Task<std::optional<QDate>> attesa = mostra<QDate>(context, cornice);
    co_return co_await std::move(attesa);
}

// Unpacks the dialog's map into a pair of reason and sorted companies. Nullopt means the dialog
// was dismissed, which differs from an empty list: the dialog does not confirm with no company.
QCoro::Task<std::optional<std::pair<QString, QStringList>>>
apriRevocaIncarico(QWidget *context, QStringList aziende) {
    auto *cornice = new CornicePopup({new PopupRevocaIncarico(std::move(aziende))}, 320, false);
    QCoro::Task<std::optional<QVariantMap>> attesa = mostra<QVariantMap>(context, cornice);
    const std::optional<QVariantMap> esito = co_await std::move(attesa);
    if (!esito)
        co_return std::nullopt;
    co_return std::make_pair(esito->value(QStringLiteral("motivo")).toString(),
                             esito->value(QStringLiteral("aziende")).toStringList());
}

// Finishes when the popup is closed; there is nothing to choose in it, so the result is ignored.
QCoro::Task<void> apriAperture(QWidget *context, QString nome, RiassuntoAperture riassunto) {
    auto *cornice = new CornicePopup({popupAperture(nome, riassunto)}, 360, true);
    QCoro::Task<QVariant> attesa = mostraPopupRspp(context, cornice);
    co_await std::move(attesa);
}

} // namespace orv
