/*
 * Holds the text of the privacy notice and draws it as a column of cards. The text is built once,
 * on the first call of sezioniPrivacy, and shared from then on; sezioniPrivacyPer works on a copy
 * to add the company's name to the first section. ContenutoPrivacy takes either list, writes the
 * heading and the date, and has scheda turn each section into a card in list order. Position in
 * the list therefore matters twice: it names the cards, and it decides which section receives the
 * company.
 */
#include "utente_profilo/contenuto_privacy.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// Shared by the sections on the controller, on retention, on rights and on contacts, so that they
// show the same address.
const QString kEmailCalvenor = QStringLiteral("amministrazione@calvenor.it");

// Each entry fills SezionePrivacy by position: titolo, testo, paragrafi, punti. The last two have
// the same type, so swapping them still compiles and only shows on the page; an empty {} keeps the
// place of a list with no entries. The cards draw punti before paragrafi: under "Perché li usiamo"
// the four points follow the opening line, and the sentence on advertising closes the card. The
// section on the data controller must stay first, because sezioniPrivacyPer adds the company's
// name to whichever section leads the list.
QList<SezionePrivacy> costruisciSezioni() {
    return {
        {QStringLiteral("Chi tratta i tuoi dati"),
         QStringLiteral("Il titolare del trattamento è il tuo datore di lavoro, l'azienda che ti "
                        "ha invitato in Orvanto: a lei puoi rivolgere ogni domanda sui tuoi dati."),
         {QStringLiteral("Orvanto è sviluppato e fornito da Calvenor srl, che tratta i dati per "
                         "conto del tuo datore di lavoro come responsabile del trattamento ai "
                         "sensi dell'art. 28 GDPR:")},
         {QStringLiteral("Calvenor srl"),
          QStringLiteral("Via Camillo Benso di Cavour 12, 10123 Torino (TO)"), kEmailCalvenor}},
        {QStringLiteral("Quali dati raccogliamo"),
         QStringLiteral("Raccogliamo solo i dati personali necessari ai servizi interni della tua "
                        "azienda:"),
         {},
         {QStringLiteral("nome e cognome;"), QStringLiteral("email aziendale;"),
          QStringLiteral("abitudini alimentari;"),
          QStringLiteral("intolleranze e allergie alimentari, che non trattiamo come dati "
                         "sanitari;"),
          QStringLiteral("richieste di ferie e permessi e le relative approvazioni;"),
          QStringLiteral("orari di timbratura e giorni di assenza;"),
          QStringLiteral("i documenti che ti riguardano caricati dall'RSPP o dall'ufficio "
                         "personale e i certificati allegati a un'assenza;"),
          QStringLiteral("i documenti paga e fiscali li vede solo l'ufficio personale;"),
          QStringLiteral("l'RSPP esterno e il medico competente hanno un accesso limitato e a "
                         "tempo;"),
          QStringLiteral("il datore di lavoro vede i documenti in sola lettura, senza documenti "
                         "paga e certificati di assenza;"),
          QStringLiteral("i file si aprono solo dall'app, con un link che scade dopo cinque "
                         "minuti, e ogni apertura da parte di un consulente esterno viene "
                         "registrata;"),
          QStringLiteral("le prese visione dei documenti sono registrate con il tuo account, "
                         "l'ora del server e l'impronta del file;"),
          QStringLiteral("il token del dispositivo per le notifiche;"),
          QStringLiteral("un registro tecnico delle azioni critiche, con esito, ora del "
                         "tentativo, piattaforma e versione dell'app.")}},
        {QStringLiteral("Perché li usiamo"),
         QStringLiteral("Usiamo i tuoi dati solo per:"),
         {QStringLiteral("Non usiamo i tuoi dati per pubblicità né per profilazione.")},
         {QStringLiteral("i menu della mensa e le tue preferenze alimentari;"),
          QStringLiteral("le richieste di ferie e permessi e l'orario di lavoro;"),
          QStringLiteral("un registro delle correzioni fatte dall'ufficio personale, visibile "
                         "solo all'ufficio personale;"),
          QStringLiteral("un accesso sicuro all'app.")}},
        {QStringLiteral("Su quale base giuridica"),
         QStringLiteral("Trattiamo i tuoi dati sulla base del rapporto di lavoro."),
         {QStringLiteral("Il trattamento serve agli obblighi contrattuali tra l'azienda e te, e "
                         "lo autorizzi quando accedi con le credenziali aziendali.")},
         {}},
        {QStringLiteral("Come accedi all'app"),
         QStringLiteral("L'accesso è riservato ai dipendenti della tua azienda:"),
         {},
         {QStringLiteral("con email e password;"),
          QStringLiteral("con un codice identificativo univoco fornito dall'azienda.")}},
        {QStringLiteral("Dove stanno i tuoi dati"),
         QStringLiteral("I dati sono conservati sulla piattaforma Firebase di Google LLC."),
         {QStringLiteral("I documenti caricati sono conservati nello spazio file della stessa "
                         "piattaforma."),
          QStringLiteral("Non usiamo strumenti di analisi né di tracciamento."),
          QStringLiteral("Non condividiamo i tuoi dati con terzi non autorizzati.")},
         {}},
        {QStringLiteral("Sibe, l'assistente AI"),
         QStringLiteral("Sibe è un assistente facoltativo."),
         {QStringLiteral("Sibe funziona solo dopo un consenso separato, che dai nell'app dalla "
                         "pagina \"Privacy Sibe\"."),
          QStringLiteral("Le tue domande e, se li usi, i documenti caricati sono inviati ad "
                         "Anthropic, fornitore del modello Claude, e non servono ad addestrare "
                         "modelli."),
          QStringLiteral("Per le domande su un documento Sibe riceve il documento con la sua "
                         "scheda; per una verifica normativa le regole dell'archivio; per il "
                         "profilo aziendale i documenti dell'azienda."),
          QStringLiteral("I certificati di malattia e di assenza non passano mai da Sibe."),
          QStringLiteral("Una persona conferma sempre ciò che Sibe propone."),
          QStringLiteral("Puoi inoltrare documenti a Sibe anche per email, alla casella "
                         "sibe@calvenor.it."),
          QStringLiteral("La posta di mittenti non riconosciuti non viene letta.")},
         {}},
        {QStringLiteral("Per quanto tempo li conserviamo"),
         QStringLiteral("Conserviamo i dati solo finché servono."),
         {QStringLiteral("Profilo, richieste e timbrature restano per la durata del rapporto di "
                         "lavoro e per il tempo di conservazione previsto dalla legge."),
          QStringLiteral("Il registro tecnico scade 90 giorni dopo ogni voce."),
          QStringLiteral("Le prese visione non vengono mai cancellate né modificate."),
          QStringLiteral("Puoi chiedere la cancellazione scrivendo a ") + kEmailCalvenor +
              QStringLiteral(".")},
         {}},
        {QStringLiteral("Cosa non facciamo"),
         QStringLiteral("Ci sono cose che Orvanto non fa:"),
         {},
         {QStringLiteral("non raccoglie dati di posizione;"),
          QStringLiteral("non fa pubblicità né profilazione;"),
          QStringLiteral("non usa strumenti di analisi né di tracciamento;"),
          QStringLiteral("non è un servizio per minori: è solo per dipendenti maggiorenni.")}},
        {QStringLiteral("I tuoi diritti"),
         QStringLiteral("In base al Regolamento (UE) 2016/679 (GDPR) puoi chiedere:"),
         {QStringLiteral("Rivolgi le richieste al tuo datore di lavoro, oppure a ") +
          kEmailCalvenor + QStringLiteral(", che le inoltra al titolare.")},
         {QStringLiteral("l'accesso ai tuoi dati;"),
          QStringLiteral("la rettifica o la cancellazione;"),
          QStringLiteral("la limitazione del trattamento o l'opposizione.")}},
        {QStringLiteral("Contatti"),
         QStringLiteral("Per domande puoi scrivere al titolare, il tuo datore di lavoro, o al "
                        "fornitore."),
         {QStringLiteral("Calvenor srl — ") + kEmailCalvenor,
          QStringLiteral("La stessa informativa è pubblicata su https://orvanto.it/privacy.")},
         {}},
    };
}

// A light grey dot before a bullet point.
class Puntino : public QWidget {
public:
    explicit Puntino(QWidget *parent)
        : QWidget(parent) {
        // The fixed size keeps the layout in scheda from stretching the dot, and paintEvent fills
        // whatever rectangle the widget has.
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a pen the ellipse fills exactly the 6 by 6 rectangle; an outline would fall
        // partly outside the widget and be cut off.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC4, 0xC4, 0xC4));
        p.drawEllipse(rect());
    }
};

// Makes a wrapping body label for scheda. The grey comes from the style passed in, not from here,
// so another style would give another colour.
QLabel *testoGrigio(const QString &testo, const TextStyle &stile, QWidget *parent) {
    QLabel *l = testoConStile(testo, stile, parent);
    l->setWordWrap(true);
    // The paragraph with the company's name passes through here, and that name is not fixed text:
    // as plain text, a name containing "<b>" shows those characters instead of turning bold.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Draws one section as title, opening text, points, then paragraphs; an empty list simply adds no
// rows. The names "titolo", "punto" and "paragrafo" repeat in every card, so a search for one of
// them has to start from the card. The card's own name is left to the caller, which knows its
// index.
QWidget *scheda(const SezionePrivacy &s, const TesselFlowTheme &tema, QWidget *parent) {
    auto *box = new RiquadroNav(parent);
    box->riempimento = QColor(Qt::white);
    box->bordo = tema.grayBorderV2();
    box->spessoreBordo = 1;
    box->raggi = CornerRadii::all(12);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    QLabel *titolo = testoConStile(
        s.titolo, tema.bodyLarge().override({.fontSize = 16, .fontWeight = 600}), box);
    titolo->setWordWrap(true);
    titolo->setObjectName(QStringLiteral("titolo"));
    col->addWidget(titolo);
    // One style serves the opening text, the points and the paragraphs, so the three can't drift
    // apart.
    const TextStyle corpo = tema.bodyMedium().override({.color = tema.grayTextV2()});
    col->addWidget(testoGrigio(s.testo, corpo, box));
    for (const QString &punto : s.punti) {
        auto *riga = new QWidget(box);
        riga->setObjectName(QStringLiteral("punto"));
        auto *h = new QHBoxLayout(riga);
        h->setContentsMargins(4, 0, 0, 0);
        h->setSpacing(8);
        auto *dot = new QVBoxLayout();
        // The top margin lowers the dot to the first line of text: it spans 7 to 13 pixels, with
        // its centre at 10. A larger body font would need a larger margin.
        dot->setContentsMargins(0, 7, 0, 0);
        dot->addWidget(new Puntino(riga));
        // Takes up the height left when a point wraps over several lines, so the dot stays by the
        // first line instead of moving to the middle.
        dot->addStretch();
        h->addLayout(dot);
        // The stretch gives the text all the width the dot leaves, and the wrapping follows from
        // that width.
        h->addWidget(testoGrigio(punto, corpo, riga), 1);
        col->addWidget(riga);
    }
    for (const QString &paragrafo : s.paragrafi) {
        QLabel *l = testoGrigio(paragrafo, corpo, box);
        l->setObjectName(QStringLiteral("paragrafo"));
        col->addWidget(l);
    }
    return box;
}

} // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// valid for callers. It is const because they all share it; whoever needs a variant takes a copy,
// as sezioniPrivacyPer does.
const QList<SezionePrivacy> &sezioniPrivacy() {
    static const QList<SezionePrivacy> sezioni = costruisciSezioni();
    return sezioni;
}

QList<SezionePrivacy> sezioniPrivacyPer(const QString &azienda) {
    const QString nome = azienda.trimmed();
    // The copy shares its data with the fixed list until it is first changed, so returning it for
    // an empty name costs almost nothing.
    QList<SezionePrivacy> out = sezioniPrivacy();
    if (nome.isEmpty())
        return out;
    // The non-const first() detaches the copy, so the edit below leaves the shared list as it was.
    // It needs a list with at least one section, which the fixed text provides.
    SezionePrivacy &prima = out.first();
    // With " Ditta " the first section gains the leading paragraph "Titolare del trattamento:
    // Ditta." and goes from one paragraph to two; the other sections stay equal to the fixed ones.
    prima.paragrafi.prepend(QStringLiteral("Titolare del trattamento: ") + nome +
                            QStringLiteral("."));
    return out;
}

// Reads the sections once, while building, and keeps no copy of them. A change of company
// therefore needs a new widget.
ContenutoPrivacy::ContenutoPrivacy(const QList<SezionePrivacy> &sezioni, QWidget *parent)
    : QWidget(parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *esterno = new QHBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    auto *colonna = new QWidget(this);
    colonna->setMaximumWidth(720);
    // Centred and at most 720 wide, yet as wide as it may be: the texts wrap to it.
    esterno->addStretch(1);
    // The weights 1, 100 and 1 favour the column until it reaches its maximum. At 1020 pixels its
    // share would be 1000, so it stops at 720 and the stretches split the other 300, 150 on each
    // side. At 400 pixels the stretches keep only about 4 each.
    esterno->addWidget(colonna, 100);
    esterno->addStretch(1);
    auto *col = new QVBoxLayout(colonna);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(testoConStile(QStringLiteral("Informativa sulla privacy · Orvanto"),
                                 tema->titleMedium().override({.fontWeight = 600}), colonna));
    // The date comes from the constant in the header, so a change to the notice's text needs that
    // constant changed as well. QLatin1String reads one byte per character, which suits digits and
    // dots.
    col->addWidget(
        testoConStile(QStringLiteral("Ultimo aggiornamento: ") + QLatin1String(kDataInformativa),
                      tema->bodySmall().override({.color = tema->grayTextLightV2()}), colonna));
    for (qsizetype i = 0; i < sezioni.size(); ++i) {
        QWidget *card = scheda(sezioni[i], *tema, colonna);
        // Counting starts at 0, so the eleven fixed sections give "sezione_0" to "sezione_10".
        // Inserting a section renumbers the cards after it.
        card->setObjectName(QStringLiteral("sezione_%1").arg(i));
        col->addWidget(card);
    }
}

} // namespace orv
