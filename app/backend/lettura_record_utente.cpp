/*
 * Holds one process-wide flag in a subject, so the getter and the stream answer from the same
 * value.
 */
#include "backend/lettura_record_utente.h"

namespace orv {

namespace {

core::BehaviorSubject<bool> &stato() {
    static core::BehaviorSubject<bool> subject(false);
    return subject;
}

} // namespace

bool letturaRecordUtenteFallita() {
    return stato().value();
}

void impostaLetturaRecordUtenteFallita(bool fallita) {
    // Setting the same value again emits nothing.
    if (stato().value() != fallita)
        stato().add(fallita);
}

core::Stream<bool> letturaRecordUtenteFallitaStream() {
    return stato().stream();
}

} // namespace orv
