/*
 * Checks which persons are listed for a given order and search text, and the counter, subtitle and
 * name texts that go with them. Both tests call plain functions with literal data, so they need no
 * window or database. The first passes one fixed list through personeDaMostrare for each case and
 * compares the resulting numbers in order; the second compares finished strings.
 */
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/logica_scelta_dipendente.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Reduces the persons to their numbers, which are unique in the test list, and keeps their order
// because the order is part of the expected result.
QStringList numeri(const QList<PersonaScelta> &persone) {
    QStringList out;
    for (const PersonaScelta &p : persone)
        out << QString::number(p.numero);
    return out;
}

TEST(SceltaDipendente, PersonsShownForOrderAndSearch) {
    // In query order (by surname as stored).
    const QList<PersonaScelta> persone = {
        {12, "Anna", "Bianchi", "", ""},   {0, "Zeno", "bianchi", "", ""},
        {3, "Nicolò", "Rossi", "", ""},    {5, "Luca", "Verdi 12", "", ""},
        {7, " Mario ", " Rossi ", "", ""},
    };
    struct Caso {
        const char *nome;
        OrdinamentoPersonale ordine;
        QString ricerca;
        QStringList attesi;
    };
    // Spaces and case do not affect the sorting: " Rossi " with " Mario " (7) comes before Rossi
    // Nicolò (3), although it is last in the input. Number 0 stands for no number, so it sorts
    // last by number and a search for 0 finds nobody. Searching " 12 " gives person 12 first, then
    // 5, whose surname contains 12.
    const QList<Caso> casi = {
        {"per cognome, poi nome", OrdinamentoPersonale::cognome, "", {"12", "0", "7", "3", "5"}},
        {"per numero, senza numero in fondo",
         OrdinamentoPersonale::numeroId,
         "",
         {"3", "5", "7", "12", "0"}},
        {"cognome e nome", OrdinamentoPersonale::cognome, "rossi mario", {"7"}},
        {"nome e cognome, maiuscole", OrdinamentoPersonale::cognome, "MARIO ROSSI", {"7"}},
        {"accento uguale", OrdinamentoPersonale::cognome, "nicolò", {"3"}},
        {"accento diverso", OrdinamentoPersonale::cognome, "nicolo", {}},
        {"numero prima, poi i nomi che lo contengono",
         OrdinamentoPersonale::cognome,
         " 12 ",
         {"12", "5"}},
        {"numero assente: solo nomi", OrdinamentoPersonale::cognome, "99", {}},
        {"zero non è un numero", OrdinamentoPersonale::cognome, "0", {}},
        {"negativo non è un numero", OrdinamentoPersonale::cognome, "-3", {}},
        {"nessuna corrispondenza", OrdinamentoPersonale::cognome, "xyz", {}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(numeri(personeDaMostrare(c.ordine, c.ricerca, persone)), c.attesi) << c.nome;
}

TEST(SceltaDipendente, CounterSubtitleAndNames) {
    EXPECT_EQ(contatorePersone(0, false), "Nessuno");
    EXPECT_EQ(contatorePersone(0, true), "Nessuno con questo nome o ID");
    EXPECT_EQ(contatorePersone(1, true), "1 persona");
    EXPECT_EQ(contatorePersone(14, false), "14 persone");

    struct Caso {
        const char *nome;
        QString quadro, superiore, atteso;
    };
    // A part that is blank after trimming drops out together with its label and the separator.
    const QList<Caso> casi = {
        {"entrambi", " Quinto ", "Carla", "Quadro Quinto · Capo reparto Carla"},
        {"solo quadro", "Quinto", "  ", "Quadro Quinto"},
        {"solo capo", "", "Carla", "Capo reparto Carla"},
        {"nessuno", " ", "", ""},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(sottotitoloPersonaScelta({1, "", "", c.quadro, c.superiore}), c.atteso) << c.nome;

    const PersonaScelta p{7, " Mario ", " Rossi ", "", ""};
    EXPECT_EQ(p.nomeCognome(), "Mario Rossi");
    EXPECT_EQ(p.cognomeNome(), "Rossi Mario");
    EXPECT_EQ((PersonaScelta{0, "", "Solo", "", ""}).nomeCognome(), "Solo");
}

} // namespace
} // namespace orv
