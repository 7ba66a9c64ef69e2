/*
 * Lets a kitchen edit or delete one dish of its menu. The page widget waits for the gate to supply
 * the kitchen, then builds a form that compares it with the dish's own. If they match, the form
 * opens two live queries, one for the day counter and one for the order lines, and stays hidden
 * until both have answered. From then on each answer and each successful write goes through one
 * refresh method that sets what is shown and enabled. The save relies on the lines and counter
 * last delivered by those queries and commits everything in one batch.
 */
#include "cucina_operatori/chef_modifica_prodotto_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/mensa/elenco_allergeni.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "cucina_operatori/campi_piatto.h"
#include "cucina_operatori/chef_crea_piatto_v2/campi_prodotto.h"
#include "cucina_operatori/chef_crea_piatto_v2/valori_duplicazione.h"
#include "cucina_operatori/modifica_piatto.h"
#include "platform/core/text_direction.h"
#include "platform/db/query.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// Reads a chip selection as a single value: an unset controller, an empty list and an empty first
// entry all give nullopt, so callers have one case to test for "nothing chosen". Entries after the
// first are ignored: {"A", "B"} gives "A".
std::optional<QString> primo(const FormFieldController<QStringList> *scelta) {
    const auto &v = scelta->value();
    if (!v || v->isEmpty() || v->first().isEmpty())
        return std::nullopt;
    return v->first();
}

} // namespace

// The dish record is a snapshot: nothing here reloads it, so the name, day and price read from it
// later are those the form was opened with.
ModificaPiattoCucina::ModificaPiattoCucina(App2MenuRecord piatto, QString cucina, QWidget *parent)
    : QWidget(parent)
    , m_piatto(std::move(piatto))
    , m_cucina(std::move(cucina)) {
    setObjectName(QStringLiteral("modifica_piatto_cucina"));
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(0, 0, 0, 0);
    // Only a dish of the user's own kitchen is shown and written.
    if (m_piatto.cucina() != m_cucina) {
        const auto tema = TesselFlowTheme::of(this);
        QLabel *testo = testoConStile(QStringLiteral("Questo piatto non è della tua cucina."),
                                      tema->bodyMedium(), this);
        testo->setObjectName(QStringLiteral("piatto_altra_cucina"));
        testo->setAlignment(Qt::AlignCenter);
        m_corpo->addWidget(testo, 1, Qt::AlignCenter);
        // Leaving here opens no query and keeps m_attesa, m_modulo and the fields null. pronto()
        // then stays false, so aggiorna() would return before touching them.
        return;
    }
    auto *attesa = new AttesaStandard(this);
    attesa->setFixedSize(50, 50);
    m_attesa = attesa;
    m_corpo->addWidget(attesa, 1, Qt::AlignCenter);
    // The form has to exist before the queries are subscribed, since their callbacks end in
    // aggiorna(), which dereferences m_modulo, m_boxPrezzo, m_prezzo and both buttons. It starts
    // hidden so that the user cannot save with lines or a counter not read yet.
    costruisciModulo();
    m_modulo->hide();

    // Qt clears this pointer when the form is destroyed, so an answer arriving afterwards is
    // dropped by the test at the top of each callback.
    QPointer<ModificaPiattoCucina> self(this);
    // A query refused before its first answer: the read failure in place of the wait.
    const auto fallita = [self](const core::StreamError &) {
        // Both queries share this handler. The first failure hides the wait, so a second one finds
        // it hidden and adds no second message; once both queries have answered, a failure leaves
        // the form up with the data last read. isVisibleTo(self) is used because isVisible() is
        // false as long as the form itself is not on screen.
        if (!self || self->pronto() || !self->m_attesa->isVisibleTo(self))
            return;
        self->m_attesa->hide();
        self->m_corpo->addWidget(new ErroreLettura(self), 1);
    };
    const QString nome = m_piatto.name();
    const QDateTime menu = m_piatto.dataMenu();
    const QString k = m_cucina;
    QueryOptions contatore;
    // The builder holds copies of name, day and kitchen instead of the form, so it does not depend
    // on the form being alive when it runs.
    contatore.queryBuilder = [nome, menu, k](db::Query q) {
        return q.where(QStringLiteral("dataMenu"), db::Op::Equal, menu)
            .where(QStringLiteral("nome"), db::Op::Equal, nome)
            .where(QStringLiteral("cucina"), db::Op::Equal, k);
    };
    contatore.singleRecord = true;
    m_ascoltoContatore = queryApp2OrdiniRaggruppatiRecord(contatore).subscribe(
        [self](const QList<App2OrdiniRaggruppatiRecord> &righe) {
            if (!self)
                return;
            // An empty list is an answer too: it is how the form of a dish nobody ordered becomes
            // ready.
            self->m_contatoreArrivato = true;
            // The counter follows the latest answer and can go back to nullopt, while m_ordinato
            // only goes from false to true. One row followed by an empty list leaves no counter,
            // yet the dish still counts as ordered.
            self->m_contatore = righe.isEmpty()
                                    ? std::nullopt
                                    : std::optional<App2OrdiniRaggruppatiRecord>(righe.first());
            // Once ordered, always ordered: a counter back at 0 still counts.
            self->m_ordinato = self->m_ordinato || self->m_contatore.has_value();
            self->aggiorna();
        },
        fallita);
    QueryOptions righe;
    // Same three filters as the counter but without singleRecord: the save has to reach all the
    // lines found, not just the first.
    righe.queryBuilder = [nome, menu, k](db::Query q) {
        return q.where(QStringLiteral("nome"), db::Op::Equal, nome)
            .where(QStringLiteral("dataMenu"), db::Op::Equal, menu)
            .where(QStringLiteral("cucina"), db::Op::Equal, k);
    };
    m_ascoltoRighe = queryApp2OrdiniRecord(righe).subscribe(
        [self](const QList<App2OrdiniRecord> &lista) {
            if (!self)
                return;
            self->m_righeArrivate = true;
            // Replaced whole at each answer, so salva() works on the lines as they stood at the
            // last one.
            self->m_righe = lista;
            self->aggiorna();
        },
        fallita);
}

// Builds the fields, fills them from the dish and wires the buttons; the constructor calls it
// once. The starting texts are set before the textChanged handlers are connected, so a dish stored
// with an empty name shows no error until the user edits it.
void ModificaPiattoCucina::costruisciModulo() {
    const auto tema = TesselFlowTheme::of(this);
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    auto *modulo = new QWidget(scorri);
    auto *f = new QVBoxLayout(modulo);
    f->setContentsMargins(16, 8, 16, 16);
    f->setSpacing(8);
    scorri->setWidget(modulo);
    // m_modulo is the scroll area, not the widget inside it, so hiding or showing it takes the
    // whole form along.
    m_modulo = scorri;
    m_corpo->addWidget(scorri, 1);

    const QString data = m_piatto.hasDataMenu()
                             ? dateTimeFormat(QStringLiteral("d/M/y"), m_piatto.dataMenu())
                             : QStringLiteral("data");
    QLabel *titolo = testoConStile(QStringLiteral("Data Menu: ") + data,
                                   tema->titleLarge().override({.fontWeight = 700}), modulo);
    titolo->setObjectName(QStringLiteral("data_menu"));
    f->addWidget(titolo);

    // An empty stored category or diet leaves its controller unset instead of selecting a chip
    // without a name.
    m_categoria = new FormFieldController<QStringList>(std::nullopt, this);
    if (!m_piatto.categoria().isEmpty())
        m_categoria->setValue(QStringList{m_piatto.categoria()});
    m_dieta = new FormFieldController<QStringList>(std::nullopt, this);
    if (!m_piatto.abitudiniAlimentari().isEmpty())
        m_dieta->setValue(QStringList{m_piatto.abitudiniAlimentari()});
    m_allergeni = new FormListFieldController<QString>(m_piatto.allergieLista(), this);

    auto *categorie = chipCucina(categoriePiatto(), m_categoria, modulo);
    categorie->setObjectName(QStringLiteral("chip_categoria"));
    f->addWidget(categorie);
    // Edited as stored and as typed: no capitalising here.
    CampoPiatto nome = campoTesto(QStringLiteral("Nome Piatto"), QStringLiteral("Nome..."),
                                  QStringLiteral("nome"), modulo);
    m_nome = nome.linea;
    m_erroreNome = nome.errore;
    m_nome->setMaxLength(32);
    m_nome->setText(m_piatto.name());
    f->addWidget(nome.box);
    CampoPiatto descrizione = campoDescrizione(modulo, false);
    m_descrizione = descrizione.area;
    m_descrizione->setPlainText(m_piatto.ingredienti());
    f->addWidget(descrizione.box);

    DropDownStyle stile;
    stile.hintText = QStringLiteral("Seleziona eventuale allergene...");
    stile.textStyle = tema->bodyMedium();
    stile.height = 48;
    stile.borderWidth = 1;
    stile.borderColor = tema->grayBorderV2();
    auto *allergeni = TesselFlowDropDown<QString>::multi(m_allergeni, elencoAllergeni(),
                                                         std::nullopt, {}, stile, modulo);
    allergeni->setObjectName(QStringLiteral("scelta_allergeni"));
    f->addWidget(allergeni);

    CampoPiatto prezzo =
        campoTesto(QStringLiteral("Prezzo"), QString(), QStringLiteral("prezzo"), modulo);
    m_prezzo = prezzo.linea;
    m_errorePrezzo = prezzo.errore;
    m_prezzo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_prezzo->setText(testoPrezzo(m_piatto.price()));
    // The box is kept beside the line so that aggiorna() can hide the whole price field of an
    // ordered dish. The hidden line goes on holding the price that salva() reads.
    m_boxPrezzo = prezzo.box;
    f->addWidget(prezzo.box);
    // Typing only clears the price error; the value is checked in salva(), so a half-typed number
    // raises no message.
    connect(m_prezzo, &QLineEdit::textChanged, this,
            [this] { mostraErrorePiatto(m_errorePrezzo, QString()); });
    // Unlike the price, the name is judged while typing: emptying it shows the error at once, and
    // any other edit clears it, including an error left by a refused save.
    connect(m_nome, &QLineEdit::textChanged, this, [this] {
        mostraErrorePiatto(m_erroreNome, m_nome->text().isEmpty()
                                             ? QStringLiteral("Testo Obbligatorio")
                                             : QString());
    });

    auto *diete = chipCucina(dietePiatto(), m_dieta, modulo);
    diete->setObjectName(QStringLiteral("chip_dieta"));
    f->addWidget(diete);

    auto *bottoni = new QHBoxLayout();
    FFButtonOptions o;
    o.textStyle = tema->titleMedium().override({.color = QColor(Qt::white)});
    o.color = tema->tealPrimaryV2();
    o.height = 48;
    o.width = kInfiniteWidth;
    o.borderRadius = CornerRadii::all(12);
    QPointer<ModificaPiattoCucina> self(this);
    // The pointer is tested before entering salva(); from there the coroutine keeps its own guard
    // across its waits.
    m_salva = new FFButtonWidget(
        QStringLiteral("Modifica"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        o, {}, modulo);
    m_salva->setObjectName(QStringLiteral("bottone_modifica"));
    ui::setMainButton(modulo, m_salva);
    FFButtonOptions r = o;
    r.color = tema->redErrorV2();
    m_elimina = new FFButtonWidget(
        QStringLiteral("Elimina"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->elimina();
        },
        r, {}, modulo);
    m_elimina->setObjectName(QStringLiteral("bottone_elimina"));
    bottoni->addWidget(m_salva);
    bottoni->addWidget(m_elimina);
    f->addLayout(bottoni);

    for (const char *riga : {"NOTA BENE:", "Non puoi eliminare prodotto se gia ordinato",
                             "Non puoi cambiare prezzo prodotto se gia ordinato"}) {
        QLabel *nota = testoConStile(QString::fromUtf8(riga), tema->bodySmall(), modulo);
        nota->setAlignment(Qt::AlignCenter);
        f->addWidget(nota);
    }
    f->addStretch();
}

// Derives the look from m_stato and m_ordinato alone, so it can run after any answer or write, in
// whatever order they come. An order hides price and delete; a save leaves a disabled "Modificato"
// as the only button; a deletion hides the save button and turns the other into a disabled
// "Eliminato".
void ModificaPiattoCucina::aggiorna() {
    if (!pronto())
        return;
    m_attesa->hide();
    m_modulo->show();
    m_boxPrezzo->setVisible(!m_ordinato);
    // An ordered dish keeps its price: whatever was typed before the order
    // landed goes, with its error, so the save writes the starting price.
    if (m_ordinato) {
        m_prezzo->setText(testoPrezzo(m_piatto.price()));
        // setText() emits no textChanged when the line already holds the starting price, so the
        // error is cleared here explicitly.
        mostraErrorePiatto(m_errorePrezzo, QString());
    }
    m_salva->setVisible(m_stato != Stato::eliminato);
    m_salva->setEnabled(m_stato == Stato::modificabile);
    m_salva->setText(m_stato == Stato::modificato ? QStringLiteral("Modificato")
                                                  : QStringLiteral("Modifica"));
    m_elimina->setVisible(m_stato != Stato::modificato && !m_ordinato);
    m_elimina->setEnabled(m_stato == Stato::modificabile);
    m_elimina->setText(m_stato == Stato::eliminato ? QStringLiteral("Eliminato")
                                                   : QStringLiteral("Elimina"));
}

// Checks name, then price, then a clash with another counter, and stops at the first failure with
// a message and nothing written. The state changes only after the commit has succeeded, so a
// failed save can be tried again.
QCoro::Task<void> ModificaPiattoCucina::salva() {
    // The form may be destroyed during a co_await, so self is tested after each one before any
    // member is touched.
    QPointer<ModificaPiattoCucina> self(this);
    if (m_stato != Stato::modificabile)
        co_return;
    // A line named "" would no longer be told apart: a name is required.
    const QString nome = m_nome->text();
    if (nome.isEmpty()) {
        mostraErrorePiatto(m_erroreNome, QStringLiteral("Testo Obbligatorio"));
        co_return;
    }
    // Unicode direction controls can make a name appear in another order than the stored one, so a
    // name holding them is refused.
    if (core::hasDirectionalControls(nome)) {
        mostraErrorePiatto(m_erroreNome, core::directionalControlsError());
        co_return;
    }
    // A dish kept above the price ceiling may keep that price (an ordered
    // one cannot change it), but takes no other above it.
    const std::optional<double> attuale =
        m_piatto.hasPrice() ? std::optional<double>(m_piatto.price()) : std::nullopt;
    // Text that gives no number but no message of its own falls back to kPrezzoNonValido. Past
    // this block *prezzo is certain to hold a value, which the assignment to dati.price relies on.
    const std::optional<double> prezzo = leggiPrezzo(m_prezzo->text());
    if (const std::optional<QString> errore = errorePrezzo(m_prezzo->text(), attuale);
        !prezzo || errore) {
        mostraErrorePiatto(m_errorePrezzo, errore.value_or(kPrezzoNonValido));
        co_return;
    }
    // A counter is found by name, day and kitchen: an ordered dish renamed
    // onto the name of another counter of its day would share it, and the
    // lines of both would be counted and cancelled on whichever comes first.
    if (m_contatore && nome != m_piatto.name()) {
        // With the name unchanged this query would find the dish's own counter and refuse the
        // save, hence the test above. It asks the server, since a counter created elsewhere may
        // not be known locally, and one match is enough to refuse.
        const db::Query stessoNome =
            db::Query(App2OrdiniRaggruppatiRecord::collection())
                .where(QStringLiteral("dataMenu"), db::Op::Equal, m_piatto.dataMenu())
                .where(QStringLiteral("nome"), db::Op::Equal, nome)
                .where(QStringLiteral("cucina"), db::Op::Equal, m_cucina)
                .limit(1);
        const core::Result<db::QuerySnapshot> trovati =
            co_await firestore().get(stessoNome, db::Source::Server);
        if (!self)
            co_return;
        // A failed lookup stops the save as well: whether the name is taken is unknown, and going
        // on could join two counters.
        if (!trovati.ok()) {
            ui::showMessage(this, QStringLiteral("Errore: ") + trovati.error().message);
            co_return;
        }
        if (!trovati->empty()) {
            mostraErrorePiatto(
                m_erroreNome,
                QStringLiteral("Esiste già un piatto ordinato con questo nome in questo giorno"));
            co_return;
        }
    }
    const std::optional<QString> categoria = primo(m_categoria);
    const std::optional<QString> dieta = primo(m_dieta);
    App2MenuRecordData dati;
    dati.name = nome;
    dati.price = *prezzo;
    // With no chip chosen the field is left unset in dati, not filled with an empty text; the diet
    // below is handled the same way.
    if (categoria)
        dati.categoria = *categoria;
    dati.ingredienti = m_descrizione->toPlainText();
    // Derived again from the category at each save, so a change of category carries its unit
    // number along; no category is passed on as nullopt.
    dati.numeroUnita = _numeroUnitaPerCategoria(categoria);
    if (dieta)
        dati.abitudiniAlimentari = *dieta;
    db::Map campiPiatto = createApp2MenuRecordData(dati);
    // The key is inserted even when the array is empty, so removing the last allergen is part of
    // the change too.
    db::Array allergeni;
    for (const QString &a : m_allergeni->value().value_or(QList<QString>()))
        allergeni << db::Value(a);
    campiPiatto.insert(QStringLiteral("allergieLista"), db::Value(allergeni));

    // The dish, every order line found under its name and its counter change together.
    db::WriteBatch batch = firestore().batch();
    // This only fills the batch; nothing is written before commit(). Lines and counter are read
    // here, after the name lookup, so answers that arrived during that wait are included, and the
    // counter may be nullopt.
    preparaModificaPiatto(batch, m_piatto.reference(), campiPiatto, m_righe, m_contatore,
                          {.nome = nome, .categoria = categoria});
    const core::Status esito = co_await batch.commit();
    if (!self)
        co_return;
    if (!esito.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + esito.error().message);
        co_return;
    }
    // Nothing sets the state back, so one successful save ends the editing. m_piatto still holds
    // the old name and price, and a further save would be checked against those.
    m_stato = Stato::modificato;
    aggiorna();
}

// Removes the dish document alone, without touching lines or counter, which is why an ordered dish
// is refused here and not just by hiding the button. On failure the state stays modificabile and
// the user can try again.
QCoro::Task<void> ModificaPiattoCucina::elimina() {
    QPointer<ModificaPiattoCucina> self(this);
    if (m_stato != Stato::modificabile || m_ordinato)
        co_return;
    const db::DocumentReference ref = m_piatto.reference();
    const core::Status esito = co_await firestore().remove(ref);
    if (!self)
        co_return;
    if (!esito.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + esito.error().message);
        co_return;
    }
    m_stato = Stato::eliminato;
    aggiorna();
}

// Keeps the chosen dish and leaves the kitchen to the gate, which calls the builder below with it.
// Without a dish the builder returns an empty widget and modulo() stays null.
ChefModificaProdottoWidget::ChefModificaProdottoWidget(
    std::optional<App2MenuRecord> prodottoSelezionatoDaChef, QWidget *parent)
    : QWidget(parent)
    , m_prodottoSelezionatoDaChef(std::move(prodottoSelezionatoDaChef)) {
    setObjectName(QStringLiteral("chef_modifica_prodotto_page"));
    const auto tema = TesselFlowTheme::of(this);
    // A plain child QWidget does not paint its Window colour unless this is on, so the palette
    // below would have no effect without it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *testa = new QHBoxLayout();
    testa->setContentsMargins(16, 12, 16, 0);
    testa->addWidget(new BackWidget(this));
    testa->addStretch();
    col->addLayout(testa);
    QPointer<ChefModificaProdottoWidget> self(this);
    auto *gate = new GateCucina(
        [self](QWidget *context, const QString &cucina) -> QWidget * {
            if (!self || !self->m_prodottoSelezionatoDaChef)
                return new QWidget(context);
            // The form gets a copy of the dish, so the page still has its own should the gate
            // build again. m_modulo follows the latest form and turns null when that form is
            // destroyed.
            auto *m = new ModificaPiattoCucina(*self->m_prodottoSelezionatoDaChef, cucina, context);
            self->m_modulo = m;
            return m;
        },
        {}, {}, this);
    col->addWidget(gate, 1);
}

} // namespace orv
