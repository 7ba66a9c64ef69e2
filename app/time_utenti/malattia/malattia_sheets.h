#pragma once

// The sheets of sickness and HR absences, the way they are shown, and the day lookups.
#include "time_utenti/malattia/mostra_sheet_malattia.h"
#include "time_utenti/malattia/ricerche_giorno.h"
#include "time_utenti/malattia/sheet_dettaglio_malattia.h"
#include "time_utenti/malattia/sheet_inserisci_assenza_hr.h"
